/*
 * Draws a two-layer backdrop in code, lays the buttons and the caption over it and turns taps into
 * calls on the film editor. initialize() builds the children back to front and then has
 * updataDisplayerList() place them, so the view needs its width and height before that. show() and
 * stopListening() check for the children and can also run earlier. The editor and the owning list
 * are held weakly: every use locks them first and skips the call when they are gone.
 */
#include "app/store/MusicPlayer.h"

#include <cmath>

#include "app/store/MusicVBox.h"
#include "engine/editor/Editor.h"
#include "engine/layout/Dimen.h"
#include "engine/layout/UITemplate.h"
#include "platform/core/Callable.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/Capabilities.h"
#include "platform/scene/classic/Shape.h"

namespace kestrova::app {

namespace {
// Sizes are in layout units and are multiplied by Dimen::adaptiveScale wherever they are used: at
// scale 0.5 the plate is 500 x 75.
constexpr double kPlateWidth = 1000, kPlateHeight = 150, kPlateCorner = 30;
constexpr uint32_t kPlateColor = 0x3E3C44;

void diagnostic(const std::string& line) {
  if (platform::Capabilities::isDebugger()) platform::trace(line);
}

// Blends red, green and blue separately and forces alpha to opaque; t runs from 0 (a) to 1 (b).
// With 0x2E2B35 and 0x34323A at t = 0.5 the channels are 49, 46.5 and 55.5, rounded to 49, 47 and
// 56, which gives 0xFF312F38.
uint32_t mix(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0xFF000000;
  for (int shift : {16, 8, 0}) {
    double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}
}  // namespace

const platform::ClassInfo& MusicPlayer::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<MusicPlayer>("MusicPlayer", &tarvine::ViewControl::staticClassInfo()).build();
  return info;
}

MusicPlayer::MusicPlayer(const std::shared_ptr<MusicVBox>& container, const std::shared_ptr<tarvine::Editor>& editor)
    : container_(container), mEditor_(editor) {}

MusicPlayer::~MusicPlayer() {
  if (backgroundTexture_) backgroundTexture_->dispose();
  if (bgTexture_selected_) bgTexture_selected_->dispose();
}

// Fills the gradient one pixel row at a time. Dividing by h - 1 lets the last row reach the bottom
// colour exactly, and a height of 1 takes the top colour instead of dividing by zero. The lower
// limit of 1 keeps a view without a size from asking for an empty bitmap.
platform::BitmapDataRef MusicPlayer::drawBackground() const {
  int w = std::max(1, static_cast<int>(width())), h = std::max(1, static_cast<int>(height()));
  auto bitmap = platform::BitmapData::create(w, h, true, 0);
  for (int y = 0; y < h; ++y)
    bitmap->fillRect(platform::Rectangle(0, y, w, 1),
                     mix(backgroundColor_top, backgroundColor_buttom, h > 1 ? double(y) / (h - 1) : 0));
  return bitmap;
}

platform::BitmapDataRef MusicPlayer::drawPlate() const {
  double s = tarvine::Dimen::adaptiveScale;
  int w = std::max(1, static_cast<int>(kPlateWidth * s)), h = std::max(1, static_cast<int>(kPlateHeight * s));
  auto shape = std::make_shared<platform::classic::Shape>();
  shape->graphics().beginFill(kPlateColor, 1);
  shape->graphics().drawRoundRect(0, 0, kPlateWidth * s, kPlateHeight * s, kPlateCorner * s, kPlateCorner * s);
  shape->graphics().endFill();
  auto bitmap = platform::BitmapData::create(w, h, true, 0);
  bitmap->draw(*shape);
  return bitmap;
}

void MusicPlayer::createTextures() {
  // The bitmap is needed only for the upload and is disposed at once, so no pixels remain to
  // restore from and the callback has to draw the plate again.
  auto plate = drawPlate();
  bgTexture_selected_ = platform::Texture::fromBitmapData(*plate, false, false, 1, "bgra");
  plate->dispose();
  // The callback belongs to the texture, so it captures a plain pointer; a shared one would make
  // the texture keep itself alive.
  platform::ConcreteTexture* raw = bgTexture_selected_.get();
  bgTexture_selected_->setOnRestore(platform::callable_fn(this, [this, raw] {
    auto again = drawPlate();
    raw->uploadBitmapData(*again);
    again->dispose();
  }));
}

void MusicPlayer::initialize() {
  ViewControl::initialize();
  double s = tarvine::Dimen::adaptiveScale;
  auto bg = drawBackground();
  backgroundTexture_ = platform::Texture::fromBitmapData(*bg, false, false, 1, "bgra");
  bg->dispose();
  platform::ConcreteTexture* rawBg = backgroundTexture_.get();
  backgroundTexture_->setOnRestore(platform::callable_fn(this, [this, rawBg] {
    auto again = drawBackground();
    rawBg->uploadBitmapData(*again);
    again->dispose();
  }));
  background_ = std::make_shared<platform::Image>(backgroundTexture_);
  addChild(background_);

  createTextures();
  backgroundImage_ = std::make_shared<platform::Image>(bgTexture_selected_);
  addChild(backgroundImage_);

  platform::TextureAtlasRef atlas;
  if (auto layout = std::dynamic_pointer_cast<tarvine::UITemplate>(rootView())) atlas = layout->textureAtlas();
  auto makeButton = [&](const char* icon) {
    auto button = std::make_shared<tarvine::Button>();
    button->setRootView(rootView());
    button->setTextureAtlas(atlas);
    button->setDefaultName(icon);
    button->setWidth(96 * s);
    button->setHeight(96 * s);
    addChild(button);
    // The 96-unit size set above remains when there is no atlas or the atlas lacks the icon.
    if (atlas && atlas->getTexture(icon)) button->sizeBaseOnIcon();
    return button;
  };
  playBtn_ = makeButton("music_play");
  stopBtn_ = makeButton("music_pause");
  deleteBtn_ = makeButton("music_delete");
  stopBtn_->setVisible(false);

  textField_ = std::make_shared<platform::TextField>(kPlateWidth * s, kPlateHeight * s, CAPTION_EMPTY, "Verdana",
                                                     40 * s, 0xFFFFFF);
  textField_->setHAlign("left");
  textField_->setVAlign("center");
  // The caption is added last and is as wide as the whole plate, so it lies over the remove
  // button; if it were touchable it would take that button's taps.
  textField_->setTouchable(false);
  addChild(textField_);

  updataDisplayerList();
  playBtn_->setOnTap(platform::callable_mp(this, &MusicPlayer::onPlayBtnTap));
  stopBtn_->setOnTap(platform::callable_mp(this, &MusicPlayer::onStopBtnTap));
  deleteBtn_->setOnTap(platform::callable_mp(this, &MusicPlayer::onDeleteBtnTap));
}

// Centres the plate in the view and sets the buttons as far from its sides as the play button is
// from its top. At scale 1 in a 1080 x 200 view the plate starts at (40, 25); with 96-unit buttons
// the inset is 27, so play is at x 67, remove at 917 and the caption at 173. Before initialize()
// there is nothing to place.
void MusicPlayer::updataDisplayerList() {
  if (!backgroundImage_) return;
  double s = tarvine::Dimen::adaptiveScale;
  double plateW = kPlateWidth * s, plateH = kPlateHeight * s;
  double px = (width() - plateW) / 2, py = (height() - plateH) / 2;
  backgroundImage_->setX(px);
  backgroundImage_->setY(py);
  double inset = (plateH - playBtn_->height()) / 2;
  for (const auto& b : {playBtn_, stopBtn_}) {
    b->setX(px + inset);
    b->setY(py + (plateH - b->height()) / 2);
  }
  deleteBtn_->setX(px + plateW - inset - deleteBtn_->width());
  deleteBtn_->setY(py + (plateH - deleteBtn_->height()) / 2);
  textField_->setX(playBtn_->x() + playBtn_->width() + 10 * s);
  textField_->setY(py);
}

void MusicPlayer::show(const std::string& title, const std::string& id, bool play) {
  setVisible(true);
  // Kept so that the play button can start the same music again after a pause.
  currentID_ = id;
  if (textField_) textField_->setText(CAPTION_PREFIX + title);
  auto editor = mEditor_.lock();
  if (playBtn_) {
    playBtn_->setVisible(!play);
    stopBtn_->setVisible(play);
  }
  if (!editor) return;
  if (play) {
    editor->changeBgMusic(id);
    editor->previewBGMusic(id);
  } else {
    // Showing a music paused leaves the film's own setting untouched; only the preview stops.
    editor->pauseBGMusic();
  }
}

void MusicPlayer::onPlayBtnTap(platform::Event&) {
  diagnostic("onplayBtnTap");
  playBtn_->setVisible(false);
  stopBtn_->setVisible(true);
  if (auto editor = mEditor_.lock()) editor->previewBGMusic(currentID_);
}

void MusicPlayer::onStopBtnTap(platform::Event&) {
  diagnostic("onstopBtnTap");
  stopListening();
}

// Shared by the pause button and the list's hide(). The strip and currentID_ stay as they are, so
// play can resume listening later.
void MusicPlayer::stopListening() {
  if (playBtn_) {
    playBtn_->setVisible(true);
    stopBtn_->setVisible(false);
  }
  if (auto editor = mEditor_.lock()) editor->pauseBGMusic();
}

void MusicPlayer::onDeleteBtnTap(platform::Event&) {
  // The film's music is cleared before the strip goes, so the list no longer counts this record as
  // current and a later tap can choose it again.
  if (auto editor = mEditor_.lock()) editor->changeBgMusic(std::string());
  if (auto container = container_.lock()) container->hideMusicPlayer(false);
}

}  // namespace kestrova::app
