/*
 * Draws a progress overlay in two halves: pieces placed directly on the native stage, and a panel
 * in the owner's root view that supplies the hit area and the frame updates. One shared slot holds
 * the current overlay; show() empties it, constructs, fills it and then adds the panel, while
 * cancel() empties it before taking the panel apart. updateDisplayList() derives all positions
 * from views held weakly. setProgress(), the self-advancing step and a relayout all write the
 * bar's horizontal scale, so the latest of them decides what is seen.
 */
#include "app/shell/LoadingProgress.h"

#include <stdexcept>

#include "engine/widgets/BoxHit.h"
#include "engine/widgets/OverlaySheet.h"
#include "platform/core/ProcessWide.h"
#include "platform/scene/SceneGraph.h"

namespace kestrova::app {

namespace {

std::shared_ptr<LoadingProgress>& instance() {
  static std::shared_ptr<LoadingProgress> shown;
  // The first use of the slot registers a process-wide reset that cancels an overlay still held
  // here.
  static const bool registered =
      platform::ProcessWide::registerReset("LoadingProgress", [] { LoadingProgress::cancel(); });
  (void)registered;
  return shown;
}

// A bar of the owner's width and BAR_HEIGHT in one colour.
platform::classic::ShapeRef barOf(uint32_t color, double width) {
  auto bar = std::make_shared<platform::classic::Shape>();
  bar->graphics().clear();
  bar->graphics().beginFill(color, 1);
  // Drawn at full width; progress is then shown by scaling the bar between 0 and 1 instead of
  // drawing it again.
  bar->graphics().drawRect(0, 0, width, LoadingProgress::BAR_HEIGHT);
  bar->graphics().endFill();
  return bar;
}

}  // namespace

const platform::ClassInfo& LoadingProgress::staticClassInfo() {
  // By name, "text" can be read and written, but "progress" only written: reading it gives an
  // empty value.
  static const auto info =
      platform::ClassBuilder<LoadingProgress>("LoadingProgress", &PanelControl::staticClassInfo())
          .custom("text", [](const LoadingProgress& l) { return platform::Value(l.text()); },
                  [](LoadingProgress& l, const platform::Value& v) {
                    l.setText(platform::ValueConvert<std::string>::from(v));
                  })
          .custom("progress", [](const LoadingProgress&) { return platform::Value(); },
                  [](LoadingProgress& l, const platform::Value& v) { l.setProgress(v.toNumber()); })
          .build();
  return info;
}

std::shared_ptr<LoadingProgress> LoadingProgress::current() { return instance(); }

std::shared_ptr<LoadingProgress> LoadingProgress::show(const tarvine::ViewControlRef& owner, const std::string& text,
                                                       const tarvine::ViewControlRef& mask,
                                                       const tarvine::ViewControlRef& unmask, bool isFrame) {
  // This has to come before the construction, because the constructor throws while the slot is
  // filled.
  cancel();
  auto overlay = std::make_shared<LoadingProgress>(owner, text, mask, unmask, isFrame);
  instance() = overlay;
  tarvine::ViewControlRef root = owner->rootView();
  if (!root) root = owner;  // an owner that no layout built
  root->addChild(overlay);
  return overlay;
}

void LoadingProgress::cancel() {
  // Emptying the slot before the teardown means a cancel() called again from within it finds
  // nothing to do.
  auto shown = std::move(instance());
  if (!shown) return;
  if (shown->parent()) shown->removeFromParent();
  shown->dispose();
}

LoadingProgress::LoadingProgress(const tarvine::ViewControlRef& owner, const std::string& text,
                                 const tarvine::ViewControlRef& mask, const tarvine::ViewControlRef& unmask,
                                 bool isFrame)
    : _textField(std::make_shared<platform::classic::TextField>()) {
  if (instance()) throw std::logic_error("Single instance class cannot construct!");
  if (!owner) throw std::invalid_argument("LoadingProgress needs an owner view");
  // The views are held weakly, so the overlay does not keep its owner's views alive.
  mOwner = owner;
  mMask = mask ? mask : owner;
  mUnMask = unmask;
  // A weak pointer gives null both for a view that was not passed and for one that has since gone;
  // this flag tells the two apart.
  hasUnMask_ = static_cast<bool>(unmask);
  mText = text;
  _isFrame = isFrame;

  textFormat = tarvine::OverlaySheet::setUpText(*_textField, owner->width());
  background = tarvine::OverlaySheet::makeSheet();

  _loadingBar = barOf(0xFF0000, owner->width());
  _loadingBg = barOf(0x000000, owner->width());
}

LoadingProgress::~LoadingProgress() {
  // Pieces still on the runtime's stage go with the overlay.
  tarvine::OverlaySheet::takeOff(background);
  tarvine::OverlaySheet::takeOff(_loadingBar);
  tarvine::OverlaySheet::takeOff(_loadingBg);
  tarvine::OverlaySheet::takeOff(_textField);
}

double LoadingProgress::ownerWidth() const {
  auto owner = mOwner.lock();
  return owner ? owner->width() : 0;
}

void LoadingProgress::initialize() {
  auto* graph = platform::SceneGraph::current();
  // Without a native stage nothing is placed and mLadingShow stays false, so dispose() has no
  // pieces to take off.
  if (!graph || !graph->nativeStage()) return;
  const auto& nativeStage = graph->nativeStage();
  // The order of adding is the stacking order: sheet, track, bar, then text on top.
  nativeStage->addChild(background);
  nativeStage->addChild(_loadingBg);
  nativeStage->addChild(_loadingBar);
  nativeStage->addChild(_textField);
  _loadingBar->setAlpha(0.6);
  _textField->setAlpha(0.6);
  _textField->setText(mText);
  mLadingShow = true;
  updateDisplayList();
}

void LoadingProgress::setText(const std::string& text) {
  mText = text;
  _textField->setText(text);
}

void LoadingProgress::setProgress(double percent) {
  // For an owner 800 wide, 25 percent gives a width of 200 and a scale of 0.25. An owner that is
  // gone or has no width gives a scale of 0.
  const double width = ownerWidth() * percent / 100;
  _loadingBar->setScaleX(ownerWidth() > 0 ? width / ownerWidth() : 0);
}

void LoadingProgress::updateDisplayList() {
  auto owner = mOwner.lock();
  auto mask = mMask.lock();
  // When the owner or the masked view has gone, the pieces stay where the last layout put them.
  if (!owner || !mask) return;
  auto unmask = mUnMask.lock();
  const platform::Point origin = tarvine::OverlaySheet::viewportOrigin();
  const platform::Rectangle covered = tarvine::OverlaySheet::coveredRect(*mask, unmask.get(), hasUnMask_);
  setWidth(covered.width);
  setHeight(covered.height);
  setX(covered.x);
  setY(covered.y);

  // The panel's x and y are scene coordinates; pieces on the native stage need the viewport's
  // origin added.
  background->setX(origin.x + x());
  background->setY(origin.y + y());
  background->setWidth(width());
  background->setHeight(height());

  _loadingBar->setScaleX(0);  // the progress starts again from empty
  _loadingBar->setX(origin.x);
  _loadingBar->setY(origin.y + owner->y());
  _loadingBg->setX(origin.x);
  _loadingBg->setY(origin.y + owner->y());

  // Centred on the owner: with the owner at x 100 and 600 wide and a text 200 wide, 100 + 200 =
  // 300, plus the origin.
  _textField->setX(origin.x + owner->x() + (owner->width() - _textField->width()) * 0.5);
  _textField->setY(origin.y + owner->y() + (owner->height() - _textField->height()) * 0.5);
}

void LoadingProgress::advanceTime(platform::Event& e) {
  PanelControl::advanceTime(e);
  const double full = ownerWidth();
  // Read after the base class has run, since a relayout there can set the bar back to empty.
  const double barWidth = _loadingBar->width();
  // With an owner 800 wide and a bar of 300, the gap of 500 adds 10, so the scale becomes 310 /
  // 800. The steps end once the bar reaches 770. The test of full also guards the division.
  if (_isFrame && barWidth < full - CREEP_MARGIN && full > 0)
    _loadingBar->setScaleX((barWidth + (full - barWidth) * CREEP_FACTOR) / full);
}

platform::Rectangle LoadingProgress::getBounds(const platform::DisplayObject* targetSpace) const {
  // The panel draws nothing, so its bounds come from the size that updateDisplayList() gave it.
  return tarvine::BoxHit::bounds(*this, width(), height(), targetSpace);
}

platform::DisplayObject* LoadingProgress::hitTest(const platform::Point& localPoint, bool forTouch) {
  return tarvine::BoxHit::hitTest(*this, localPoint, forTouch);
}

void LoadingProgress::dispose() {
  PanelControl::dispose();
  if (_loadingBar && mLadingShow) {
    tarvine::OverlaySheet::takeOff(background);
    tarvine::OverlaySheet::takeOff(_loadingBar);
    tarvine::OverlaySheet::takeOff(_loadingBg);
    tarvine::OverlaySheet::takeOff(_textField);
    mLadingShow = false;
  }
  // Outside the condition because the constructor makes the sheet, even for an overlay that was
  // not initialized.
  tarvine::OverlaySheet::freeSheet(background);
}

}  // namespace kestrova::app
