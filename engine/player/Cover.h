#pragma once
// The one modal cover of the process: while something loads, a light veil
// (white at opacity 0.3) lies over a view on the runtime's stage, above the
// scene graph, and a panel of the view's size in the view's root view takes
// every touch that lands inside the view's area, so nothing under it reacts.
//
// show(owner) cancels the cover shown, if any, and puts up a new one (in the
// owner's root view, or in the owner itself when no template built it);
// cancel() takes the shown one down and disposes it. Constructing a cover
// while one is shown throws std::logic_error "Single instance class cannot
// construct!"; covers are made by show. Once disposed the veil shows nothing
// and is off the runtime's stage.

#include <memory>

#include "engine/layout/PanelControl.h"
#include "platform/scene/classic/Bitmap.h"

namespace tarvine {

class Cover : public PanelControl {
  PLATFORM_OBJECT(Cover)
 public:
  static std::shared_ptr<Cover> show(const ViewControlRef& owner);
  static void cancel();
  // The cover shown, or null.
  static std::shared_ptr<Cover> current();

  explicit Cover(const ViewControlRef& owner);
  ~Cover() override;

  void dispose() override;
  platform::Rectangle getBounds(const platform::DisplayObject* targetSpace) const override;
  platform::DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
  // Puts the veil on the runtime's stage and lays the cover out (the
  // panel's own set-up is not run).
  void initialize() override;
  // The owner's area: the panel in its root view's space, the veil in the
  // runtime stage's pixels.
  void updateDisplayList() override;

  std::shared_ptr<ViewControl> owner() const { return mOwner.lock(); }
  // The veil on the runtime's stage (null once disposed).
  const platform::classic::BitmapRef& background() const { return background_; }

 private:
  std::weak_ptr<ViewControl> mOwner;
  platform::classic::BitmapRef background_;
};

using CoverRef = std::shared_ptr<Cover>;

}  // namespace tarvine
