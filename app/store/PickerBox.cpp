/*
 * Registers separationHeight and VNum as named fields on top of Box's class info, so that a layout
 * element can set them by name.
 */
#include "app/store/PickerBox.h"

namespace kestrova::app {

const platform::ClassInfo& PickerBox::staticClassInfo() {
  static const auto info = platform::ClassBuilder<PickerBox>("PickerBox", &Box::staticClassInfo())
                               .field("separationHeight", &PickerBox::separationHeight)
                               .field("VNum", &PickerBox::VNum)
                               .build();
  return info;
}

}  // namespace kestrova::app
