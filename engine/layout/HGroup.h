#pragma once
// A row: shares its width out among its existing children (percentages take
// what fixed and computed widths leave), places them by "horizontalAlign"
// ("left", "center", "right", "equally"; default "center") with "gap", and
// aligns each by "verticalAlign" ("top", "middle", "bottom"; default
// "middle"). The alignments live in the style store. A child's exists change
// lays the row out again on the next frame.

#include "engine/layout/Group.h"

namespace tarvine {

class HGroup : public Group {
  PLATFORM_OBJECT(HGroup)
 public:
  HGroup();
  ~HGroup() override;

  void updateDisplayList() override;

  double gap() const { return _gap; }
  void setGap(double v) { _gap = v; }

 private:
  double _gap = 0;
};

}  // namespace tarvine
