/*
 * Joins a paged list to the strip above it and keeps the strip's flag, the distance the list is
 * pushed down and the editor's preview in step. A tap goes through dispatchOrder() and a finished
 * load through getBGMusic(); both read the current id from the editor, which is its only source,
 * and lead to showMusicPlayer(). Slides run as frame callbacks into moving(), so the flag changes
 * at the start of a slide while the offset follows frame by frame.
 */
#include "app/store/MusicVBox.h"

#include <algorithm>

#include <cmath>

#include "engine/editor/Editor.h"
#include "engine/foundation/Ticker.h"
#include "engine/layout/Dimen.h"
#include "engine/layout/UITemplate.h"
#include "platform/core/Callable.h"
#include "platform/scene/TouchEvent.h"
#include "platform/core/MethodBind.h"

namespace kestrova::app {

const platform::ClassInfo& MusicVBox::staticClassInfo() {
  static const auto info = platform::ClassBuilder<MusicVBox>("MusicVBox", &VBox::staticClassInfo())
                               .method("cancel", platform::bindMethod(&MusicVBox::cancel))
                               .build();
  return info;
}

MusicVBox::MusicVBox() = default;
MusicVBox::~MusicVBox() = default;

void MusicVBox::init() {
  VBox::init();
  createMusicPlayer();
}

void MusicVBox::createMusicPlayer() {
  auto layout = std::dynamic_pointer_cast<tarvine::UITemplate>(rootView());
  auto found = layout ? std::dynamic_pointer_cast<tarvine::Editor>(layout->findViewByAlias("player")) : nullptr;
  mEditor_ = found;
  // A repeated call looks the editor up again but must not add a second strip.
  if (musicPlayer_) return;
  musicPlayer_ = std::make_shared<MusicPlayer>(std::static_pointer_cast<MusicVBox>(shared_from_this()), found);
  musicPlayer_->setRootView(rootView());
  // The size has to be set before addChild(), because the strip draws its gradient from it when it
  // is initialised.
  musicPlayer_->setWidth(width());
  musicPlayer_->setHeight(200 * tarvine::Dimen::adaptiveScale);
  musicPlayer_->setVisible(false);
  addChild(musicPlayer_);
}

// A missing editor and a film without music both give an empty id, so callers treat them alike.
std::string MusicVBox::currentMusic() const {
  auto e = mEditor_.lock();
  if (!e) return {};
  return e->getBGMusic().value_or("");
}

void MusicVBox::getBGMusic(bool play) {
  std::string id = currentMusic();
  if (id.empty()) {
    hideMusicPlayer(false);
    return;
  }
  std::string title = MISSING_TITLE;
  // The search runs to the end, so if an id occurs twice the later title is used.
  for (size_t i = 0; i < dataArray.length(); ++i) {
    platform::Value record = dataArray.at(i);
    if (record.get("id").toString() == id) title = record.get("title").toString();
  }
  showMusicPlayer(title, id, play);
}

void MusicVBox::showMusicPlayer(const std::string& title, const std::string& id, bool play) {
  if (!musicPlayer_) return;
  if (!isPlayerShowing_) {
    // One eighth of the height for each of the kSlideFrames steps: a strip 200 high moves 8 times
    // 25. The factor and the frame count must change together.
    double step = musicPlayer_->height() * 0.125;
    tarvine::Ticker::doFrameLoop(1, tarvine::Callback(platform::callable_mp(this, &MusicVBox::onSlideStep)), false,
                                 kSlideFrames, {step});
    isPlayerShowing_ = true;
  }
  musicPlayer_->show(title, id, play);
}

void MusicVBox::onSlideStep(const platform::ValueList& args) {
  if (!args.empty()) moving(args[0].toNumber());
}

void MusicVBox::stopSlide() {
  tarvine::Ticker::removeListener(tarvine::Callback(platform::callable_mp(this, &MusicVBox::onSlideStep)));
}

void MusicVBox::moving(double dy) {
  if (!nativePanel || !nativePanelMask) return;
  if (musicPlayer_) {
    // A slide that replaced one under way stops where the strip ends: the
    // list never goes above the panel's top nor further down than the strip.
    const double next = std::clamp(slideOffset_ + dy, 0.0, musicPlayer_->height());
    dy = next - slideOffset_;
    slideOffset_ = next;
    if (dy == 0) return;
  }
  nativePanel->setY(nativePanel->y() + dy);
  nativePanelMask->setY(nativePanelMask->y() + dy);
  // The mask loses in height what it gains in y, so its bottom edge stays in place.
  double h = nativePanelMask->height() - dy;
  if (h > 0) nativePanelMask->setHeight(h);
}

void MusicVBox::hideMusicPlayer(bool immediately) {
  if (!isPlayerShowing_ || !musicPlayer_) return;
  if (immediately) {
    // A step still pending would push the list away again after the reset below.
    stopSlide();
    if (nativePanel && nativePanelMask) {
      platform::Point corner = toStagePixels(localToGlobal(platform::Point(0, 0)));
      nativePanel->setY(corner.y);
      nativePanelMask->setY(corner.y);
      // Undoes the shortening that moving() did through setHeight().
      nativePanelMask->setScaleY(1);
    }
    slideOffset_ = 0;
  } else {
    double step = -musicPlayer_->height() * 0.125;
    tarvine::Ticker::doFrameLoop(1, tarvine::Callback(platform::callable_mp(this, &MusicVBox::onSlideStep)), false,
                                 kSlideFrames, {step});
  }
  isPlayerShowing_ = false;
  musicPlayer_->setVisible(false);
  if (auto e = mEditor_.lock()) e->pauseBGMusic();
}

void MusicVBox::cancel() { hideMusicPlayer(true); }

void MusicVBox::dispatchOrder() {
  if (!selectedItem) return;
  if (selectedItem->id == currentMusic()) return;
  showMusicPlayer(selectedItem->data.get("title").toString(), selectedItem->id, true);
}

void MusicVBox::onLoadFinish() {
  VBox::onLoadFinish();
  // A strip that already shows may be previewing a tapped music, which getBGMusic(false) would
  // pause.
  if (!isPlayerShowing_) getBGMusic(false);
}

void MusicVBox::hide() {
  if (musicPlayer_) musicPlayer_->stopListening();
  VBox::hide();
}

void MusicVBox::disposeScreen() {
  if (musicPlayer_) {
    musicPlayer_->setVisible(false);
    isPlayerShowing_ = false;
    if (auto e = mEditor_.lock()) e->pauseBGMusic();
  }
  // Ends the slide before the panel is torn down, so no later frame step moves it.
  stopSlide();
  slideOffset_ = 0;
  VBox::disposeScreen();
}

bool MusicVBox::takesTouch(const platform::Touch& touch, const platform::Point& at) {
  // Decided once, when the finger comes down, and kept for its later phases: a drag that began on
  // the list stays with it even over the strip.
  if (touch.phase() == platform::TouchPhase::Began)
    getTouched_ = nativePanelMask && nativePanelMask->getBounds(nullptr).contains(at.x, at.y);
  return getTouched_;  // otherwise the strip's buttons take it
}

}  // namespace kestrova::app
