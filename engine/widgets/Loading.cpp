/*
 * Shows a busy indicator: a sheet over a masked area with a logo, a turning ring and a text. At
 * most one is current; show cancels the previous one, builds the next, records it and adds it to
 * the owner's root view. The pieces lie directly on the native stage, so initialize adds them,
 * updateDisplayList places them in stage coordinates, and dispose removes them. The view itself
 * only supplies the lifecycle, the frame ticks and a box for hit tests.
 */
#include "engine/widgets/Loading.h"

#include <stdexcept>

#include "engine/widgets/BoxHit.h"
#include "engine/widgets/OverlaySheet.h"
#include "platform/core/ProcessWide.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Shape.h"

namespace tarvine {

namespace {

// The slot is reached only through this function, so the reset handler is registered, once, before
// a first Loading can be stored.
std::shared_ptr<Loading>& instance() {
  static std::shared_ptr<Loading> shown;
  static const bool registered = platform::ProcessWide::registerReset("Loading", [] { Loading::cancel(); });
  (void)registered;
  return shown;
}

platform::BitmapDataRef& logoImage() {
  static platform::BitmapDataRef image;
  return image;
}

platform::BitmapDataRef& ringImage() {
  static platform::BitmapDataRef image;
  return image;
}

// Paints a vector shape into a square bitmap. The bitmap starts fully transparent, so whatever the
// shape leaves uncovered stays see-through.
platform::BitmapDataRef drawn(int size, const std::function<void(platform::classic::Graphics&)>& paint) {
  platform::classic::Shape shape;
  paint(shape.graphics());
  auto data = platform::BitmapData::create(size, size, true, 0x00000000);
  data->draw(shape);
  return data;
}

// Stand-ins for the application's pictures: a rounded tile and an open ring.
platform::BitmapDataRef defaultLogo() {
  return drawn(64, [](platform::classic::Graphics& g) {
    g.beginFill(0xE8503A, 1);
    g.drawRoundRect(0, 0, 64, 64, 20, 20);
    g.endFill();
    g.beginFill(0xFFFFFF, 1);
    g.drawCircle(32, 32, 14);
    g.endFill();
  });
}

platform::BitmapDataRef defaultRing() {
  // Three quarter curves run from the top through right and bottom to the left; the open upper
  // left quarter makes the turning visible. The line's middle is 3 from the edge and the line is 6
  // wide, so it just fits the 96 square.
  return drawn(96, [](platform::classic::Graphics& g) {
    g.lineStyle(6, 0xE8503A, 1);
    g.moveTo(48, 3);
    g.curveTo(93, 3, 93, 48);
    g.curveTo(93, 93, 48, 93);
    g.curveTo(3, 93, 3, 48);
  });
}

platform::classic::BitmapRef bitmapOf(platform::BitmapDataRef& slot, platform::BitmapDataRef (*make)()) {
  // The default is drawn on first need and kept in the slot for later instances. Setting a null
  // image through setImages brings the default back.
  if (!slot) slot = make();
  return std::make_shared<platform::classic::Bitmap>(slot, true);
}

}  // namespace

const platform::ClassInfo& Loading::staticClassInfo() {
  static const auto info = platform::ClassBuilder<Loading>("Loading", &PanelControl::staticClassInfo())
                               .custom("text", [](const Loading& l) { return platform::Value(l.text()); },
                                       [](Loading& l, const platform::Value& v) {
                                         l.setText(platform::ValueConvert<std::string>::from(v));
                                       })
                               .build();
  return info;
}

std::shared_ptr<Loading> Loading::current() { return instance(); }

// The slots are read only during construction, so a Loading already on screen keeps its pictures.
void Loading::setImages(platform::BitmapDataRef logo, platform::BitmapDataRef ring) {
  logoImage() = std::move(logo);
  ringImage() = std::move(ring);
}

std::shared_ptr<Loading> Loading::show(const ViewControlRef& owner, const std::string& text, const ViewControlRef& omask,
                                       const ViewControlRef& ounmask) {
  // Must come first, since the constructor throws while an instance is recorded. A null owner also
  // throws there, by which time the previous Loading is already gone.
  cancel();
  auto loading = std::make_shared<Loading>(owner, text, omask, ounmask);
  instance() = loading;
  // In the owner's root view (the owner itself when it was not built by a template).
  ViewControlRef root = owner ? owner->rootView() : nullptr;
  if (!root) root = owner;
  if (root) root->addChild(loading);
  return loading;
}

void Loading::cancel() {
  // Moving the pointer out empties the slot before any teardown, so a nested cancel finds nothing
  // to do, and the local reference keeps the object alive until dispose has returned.
  auto shown = std::move(instance());
  if (!shown) return;
  if (shown->parent()) shown->removeFromParent();
  shown->dispose();
}

Loading::Loading(const ViewControlRef& owner, const std::string& text, const ViewControlRef& omask,
                 const ViewControlRef& ounmask)
    : _loadingLogo(bitmapOf(logoImage(), &defaultLogo)),
      _loadingCircle(bitmapOf(ringImage(), &defaultRing)),
      _loadingCircleContainer(std::make_shared<platform::classic::Sprite>()),
      _textField(std::make_shared<platform::classic::TextField>()) {
  if (instance()) throw std::logic_error("Single instance class cannot construct!");
  if (!owner) throw std::invalid_argument("Loading needs an owner view");
  mOwner = owner;
  mMask = omask ? omask : owner;
  mUnMask = ounmask;
  // Remembered separately because the view is held weakly: a later failed lock could mean either
  // that none was given or that it has since been destroyed.
  hasUnMask_ = static_cast<bool>(ounmask);
  mText = text;
  textFormat = OverlaySheet::setUpText(*_textField, owner->width());
  background = OverlaySheet::makeSheet();
}

Loading::~Loading() {
  // Pieces still on the runtime's stage go with the overlay.
  OverlaySheet::takeOff(background);
  OverlaySheet::takeOff(_loadingLogo);
  OverlaySheet::takeOff(_textField);
  OverlaySheet::takeOff(_loadingCircleContainer);
}

void Loading::initialize() {
  auto* graph = platform::SceneGraph::current();
  // Without a scene graph nothing is added and mLadingShow stays false, so dispose skips the
  // removal.
  if (!graph) return;
  const auto& nativeStage = graph->nativeStage();
  // The order of adding is the stacking order: sheet at the bottom, then logo, ring and text.
  nativeStage->addChild(background);
  nativeStage->addChild(_loadingLogo);
  _loadingCircleContainer->addChild(_loadingCircle);
  nativeStage->addChild(_loadingCircleContainer);
  nativeStage->addChild(_textField);
  _loadingLogo->setAlpha(0.6);
  _loadingCircle->setAlpha(0.6);
  _textField->setAlpha(0.6);
  _textField->setText(mText);
  mLadingShow = true;
  updateDisplayList();
}

void Loading::setText(const std::string& text) {
  mText = text;
  _textField->setText(text);
}

void Loading::updateDisplayList() {
  auto owner = mOwner.lock();
  auto mask = mMask.lock();
  // When the owner or the masked view has been destroyed, the pieces stay where they were last
  // placed.
  if (!owner || !mask) return;
  auto unmask = mUnMask.lock();
  const platform::Point origin = OverlaySheet::viewportOrigin();
  const double vx = origin.x, vy = origin.y;
  // The covered area becomes this view's own size and position, which the sheet copies below and
  // the hit test uses.
  const platform::Rectangle covered = OverlaySheet::coveredRect(*mask, unmask.get(), hasUnMask_);
  setWidth(covered.width);
  setHeight(covered.height);
  setX(vx + covered.x);
  setY(vy + covered.y);

  background->setX(x());
  background->setY(y());
  background->setWidth(width());
  background->setHeight(height());

  double textHeight = _textField->height();
  // Scales the logo to a tenth of the owner's width, keeping its proportions. For an owner 800
  // wide and a 64 by 64 logo the factor is 80 / 64 = 1.25, giving 80 by 80; on the next pass it is
  // 1, so repeated layouts do not make it grow. A logo of zero width keeps factor 1 and avoids the
  // division.
  double factor = _loadingLogo->width() > 0 ? owner->width() * 0.1 / _loadingLogo->width() : 1;
  _loadingLogo->setWidth(_loadingLogo->width() * factor);
  _loadingLogo->setHeight(_loadingLogo->height() * factor);
  _loadingLogo->setX(vx + owner->x() + (owner->width() - _loadingLogo->width()) * 0.5);
  _loadingLogo->setY(vy + owner->y() + (owner->height() - _loadingLogo->height() - textHeight) * 0.5);

  // With a logo 80 high the ring is 120 wide and sits at -60, -60, which puts its centre on the
  // container's origin.
  double ringSize = _loadingLogo->height() * 1.5;
  _loadingCircle->setWidth(ringSize);
  _loadingCircle->setHeight(ringSize);
  _loadingCircle->setX(-ringSize * 0.5);
  _loadingCircle->setY(-ringSize * 0.5);

  _loadingCircleContainer->setX(vx + owner->x() + owner->width() * 0.5);
  // Raised by half the text height to share the logo's centre. For an owner at 0 and 600 high with
  // text 20 high, both centre on 290; a 120 ring then puts the text at 290 + 60 + 10 = 360, before
  // the viewport offset.
  _loadingCircleContainer->setY(vy + owner->y() + owner->height() * 0.5 - textHeight * 0.5);

  _textField->setX(vx + owner->x() + (owner->width() - _textField->width()) * 0.5);
  _textField->setY(_loadingCircleContainer->y() + _loadingCircle->height() * 0.5 + 10);
}

void Loading::advanceTime(platform::Event& e) {
  PanelControl::advanceTime(e);
  // The container is turned, not the ring, because the ring is centred on the container's origin
  // and so spins in place. The angle grows by 1 per call, so the speed follows the tick rate.
  _loadingCircleContainer->setRotation(_loadingCircleContainer->rotation() + 1);
}

platform::Rectangle Loading::getBounds(const platform::DisplayObject* targetSpace) const {
  // The visible pieces are not children of this view, so its bounds come from the width and height
  // set in updateDisplayList.
  return BoxHit::bounds(*this, width(), height(), targetSpace);
}

platform::DisplayObject* Loading::hitTest(const platform::Point& localPoint, bool forTouch) {
  return BoxHit::hitTest(*this, localPoint, forTouch);
}

void Loading::dispose() {
  PanelControl::dispose();
  // The flag keeps a second dispose from removing the pieces again.
  if (mLadingShow) {
    OverlaySheet::takeOff(background);
    OverlaySheet::takeOff(_loadingLogo);
    OverlaySheet::takeOff(_textField);
    _loadingCircleContainer->removeChild(_loadingCircle);
    OverlaySheet::takeOff(_loadingCircleContainer);
    mLadingShow = false;
  }
  // Outside the test because the constructor makes the sheet, even if initialize never ran.
  OverlaySheet::freeSheet(background);
}

}  // namespace tarvine
