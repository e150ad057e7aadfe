/*
 * Keeps one shared cover and lays a touch-taking panel and a separate veil over its owner's area.
 * show stores the cover before adding it to the view tree, and cancel clears that slot before
 * tearing the cover down. Panel and veil live in different coordinate spaces, so layout works from
 * the owner's global corner and converts it for each.
 */
#include "engine/player/Cover.h"

#include <stdexcept>

#include "engine/widgets/BoxHit.h"
#include "engine/widgets/OverlaySheet.h"
#include "platform/core/ProcessWide.h"
#include "platform/scene/SceneGraph.h"

namespace tarvine {

namespace {

std::shared_ptr<Cover>& mInstance() {
  static std::shared_ptr<Cover> shown;
  static const bool registered = platform::ProcessWide::registerReset("Cover", [] { Cover::cancel(); });
  (void)registered;
  return shown;
}

}  // namespace

const platform::ClassInfo& Cover::staticClassInfo() {
  static const auto info = platform::ClassBuilder<Cover>("Cover", &PanelControl::staticClassInfo()).build();
  return info;
}

std::shared_ptr<Cover> Cover::current() {
  return mInstance();
}

std::shared_ptr<Cover> Cover::show(const ViewControlRef& owner) {
  // Must come before the construction, which throws while the slot is filled. A null owner
  // therefore still takes the old cover down before the constructor rejects it.
  cancel();
  auto cover = std::make_shared<Cover>(owner);
  mInstance() = cover;
  ViewControlRef root = owner->rootView();
  if (!root) root = owner;
  root->addChild(cover);
  return cover;
}

void Cover::cancel() {
  // Emptying the slot first lets current() answer null during the teardown, while this local
  // reference keeps the cover alive until dispose returns.
  auto shown = std::move(mInstance());
  if (!shown) return;
  if (shown->parent()) shown->removeFromParent();
  shown->dispose();
}

Cover::Cover(const ViewControlRef& owner) {
  if (mInstance()) throw std::logic_error("Single instance class cannot construct!");
  if (!owner) throw std::invalid_argument("Cover needs an owner view");
  mOwner = owner;
  background_ = OverlaySheet::makeSheet();
}

Cover::~Cover() { OverlaySheet::takeOff(background_); }

void Cover::initialize() {
  if (auto* graph = platform::SceneGraph::current(); graph && background_)
    graph->nativeStage()->addChild(background_);
  updateDisplayList();
}

void Cover::updateDisplayList() {
  auto owner = mOwner.lock();
  // The owner is held weakly; once it is gone the last geometry stays.
  if (!owner) return;
  setWidth(owner->width());
  setHeight(owner->height());
  // The owner's corner on the scene graph's stage, then in the space the
  // cover lies in.
  platform::Point corner = owner->localToGlobal(platform::Point(0, 0));
  platform::Point place = parent() ? parent()->globalToLocal(corner) : corner;
  setX(place.x);
  setY(place.y);
  if (!background_) return;
  double vx = 0, vy = 0, factor = 1;
  if (auto* graph = platform::SceneGraph::current()) {
    vx = graph->viewPort().x;
    vy = graph->viewPort().y;
    factor = graph->contentScaleFactor();
  }
  // With a viewport x of 10, a corner x of 30 and a factor of 2 the veil starts at pixel 70.
  background_->setX(vx + corner.x * factor);
  background_->setY(vy + corner.y * factor);
  background_->setWidth(owner->width() * factor);
  background_->setHeight(owner->height() * factor);
}

platform::Rectangle Cover::getBounds(const platform::DisplayObject* targetSpace) const {
  return BoxHit::bounds(*this, width(), height(), targetSpace);
}

platform::DisplayObject* Cover::hitTest(const platform::Point& localPoint, bool forTouch) {
  return BoxHit::hitTest(*this, localPoint, forTouch);
}

void Cover::dispose() {
  PanelControl::dispose();
  OverlaySheet::takeOff(background_);
  OverlaySheet::freeSheet(background_);
}

}  // namespace tarvine
