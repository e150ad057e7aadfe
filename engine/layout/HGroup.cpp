/*
 * Reads the row's alignments and gap afresh at each layout and hands them to stackChildren as the
 * horizontal case, so a changed setting counts from the next layout on.
 */
#include "engine/layout/HGroup.h"

namespace tarvine {

const platform::ClassInfo& HGroup::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<HGroup>("HGroup", &Group::staticClassInfo()).prop("gap", &HGroup::gap, &HGroup::setGap).build();
  return info;
}

HGroup::HGroup() = default;
HGroup::~HGroup() = default;

void HGroup::updateDisplayList() {
  StackSettings s;
  s.horizontal = true;
  s.crossAlign = getConstraintValue("verticalAlign", platform::Value("middle")).toString();
  s.mainAlign = getConstraintValue("horizontalAlign", platform::Value("center")).toString();
  // The gap is passed on as a whole number.
  s.gap = getConstraintValue("gap", platform::Value(0)).toInt32();
  stackChildren(s);
}

}  // namespace tarvine
