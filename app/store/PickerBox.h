#pragma once
// What the editor's pickers (actions, camera moves) have beyond a store
// panel: the height of a grid's caption bar (separationHeight) and the rows
// of a grid (VNum), both set from the layout element, the horizontal bounds
// a grid scrolls in (Xmin, Xmax; set by the picker from its grid), and the
// finger's speed measured every frame while a touch lasts.

#include "app/store/Box.h"

namespace kestrova::app {

class PickerBox : public Box {
  PLATFORM_OBJECT(PickerBox)
 public:
  double separationHeight = 0;
  int VNum = 1;

  double Xmin() const { return Xmin_; }
  double Xmax() const { return Xmax_; }

 protected:
  void onMeasureFrame(platform::Event&) { measureSpeed(); }

  double Xmin_ = 0;
  double Xmax_ = 0;
};

}  // namespace kestrova::app
