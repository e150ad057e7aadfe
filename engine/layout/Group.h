#pragma once
// The base layout container: sizes each existing child from its percentage
// or size expression and leaves placement to the child's own constraints.
// A child whose exists flag changes makes it lay out again on the next frame.
// Setting its size lays it out at once instead of on the next frame.
// Paddings are read by the stacking groups (HGroup, VGroup), not here.

#include <string>
#include <vector>

#include "engine/layout/PanelControl.h"

namespace tarvine {

class Group : public PanelControl {
  PLATFORM_OBJECT(Group)
 public:
  Group();
  ~Group() override;

  // A child's presence changing (INVALIDATE_FLAG_EXISTS) lays the group out
  // again like a resize: a child that comes back is sized and placed.
  void invalidate(int flag = INVALIDATE_FLAG_RESIZE) override;
  void updateDisplayList() override;
  // Removes every child, the background included (a later relayout draws a
  // new background); disposes them when dispose is true.
  void removeAll(bool dispose = false);
  // Sizes the groups among childs by their percentages of this group.
  virtual void prepareDislplayList1(const std::vector<platform::DisplayObjectRef>& childs);

  double paddingLeft() const { return _paddingLeft; }
  void setPaddingLeft(double v) { _paddingLeft = v; }
  double paddingRight() const { return _paddingRight; }
  void setPaddingRight(double v) { _paddingRight = v; }
  double paddingTop() const { return _paddingTop; }
  void setPaddingTop(double v) { _paddingTop = v; }
  double paddingBottom() const { return _paddingBottom; }
  void setPaddingBottom(double v) { _paddingBottom = v; }

 protected:
  void sizeSet() override;
  // The value of a size expression in this group's context: its number when
  // it is a number, else 0.
  double evalSize(const platform::Value& expression) const;
  // Content child i as a layout view; throws for any other kind of child.
  ViewControl& layoutChild(int index) const;
  // Content child i when it is a layout view whose exists flag is set.
  ViewControl* existingChild(int index) const;

  // The row (horizontal) or column layout shared by HGroup and VGroup.
  struct StackSettings {
    bool horizontal;
    std::string mainAlign;   // along the stacking axis
    std::string crossAlign;  // across it
    int gap;
  };
  void stackChildren(const StackSettings& s);

 private:
  double _paddingLeft = 0, _paddingRight = 0, _paddingTop = 0, _paddingBottom = 0;
};

using GroupRef = std::shared_ptr<Group>;

}  // namespace tarvine
