#pragma once
// A control that holds other display objects: an optional background skin
// stretched to its size (kept as its first child) and, with a layout set,
// its other children placed by that layout inside its content area. An
// unset size is measured from the children. Adding or removing a child
// schedules a new layout.

#include <memory>
#include <vector>

#include "platform/ui/AnchorLayout.h"
#include "platform/ui/Control.h"

namespace platform::ui {

class LayoutGroup : public Control {
  PLATFORM_OBJECT(LayoutGroup)
 public:
  LayoutGroup();
  ~LayoutGroup() override;

  const char* styleKey() const override { return "LayoutGroup"; }

  const std::shared_ptr<AnchorLayout>& layout() const { return layout_; }
  void setLayout(std::shared_ptr<AnchorLayout> layout);
  const DisplayObjectRef& backgroundSkin() const { return backgroundSkin_; }
  void setBackgroundSkin(DisplayObjectRef skin);

  DisplayObjectRef addChildAt(DisplayObjectRef child, int index) override;
  DisplayObjectRef removeChildAt(int index, bool dispose = false) override;

  // The children the layout places (the skin and other parts left out).
  std::vector<DisplayObject*> layoutItems() const;

 protected:
  void draw() override;
  // The area the layout fills, in this control's coordinates.
  virtual Rectangle contentArea() const;
  // Space around the content area when measuring (paddings, header, footer).
  virtual void contentInsets(double& left, double& top, double& right, double& bottom) const;
  // Parts of the control that are not content (the skin here).
  virtual bool isPart(const DisplayObject* child) const;
  // Lays out the parts that are not content (after the size is known).
  virtual void layoutParts() {}

 private:
  std::shared_ptr<AnchorLayout> layout_;
  DisplayObjectRef backgroundSkin_;
};

using LayoutGroupRef = std::shared_ptr<LayoutGroup>;

}  // namespace platform::ui
