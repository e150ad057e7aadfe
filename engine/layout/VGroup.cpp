/*
 * Lays children out in a column and shares leftover height among groups sized by percentage. The
 * two alignments are kept in the style store instead of fields, so setting one through its
 * property or through setStyle changes the same value. updateDisplayList gathers them with the gap
 * and passes them to the inherited stackChildren.
 */
#include "engine/layout/VGroup.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& VGroup::staticClassInfo() {
  static const auto info = platform::ClassBuilder<VGroup>("VGroup", &Group::staticClassInfo())
                               .prop("gap", &VGroup::gap, &VGroup::setGap)
                               .prop("verticalAlign", &VGroup::verticalAlign, &VGroup::setVerticalAlign)
                               .prop("horizontalAlign", &VGroup::horizontalAlign, &VGroup::setHorizontalAlign)
                               .build();
  return info;
}

VGroup::VGroup() = default;
VGroup::~VGroup() = default;

std::string VGroup::verticalAlign() const { return getStyle("verticalAlign", Value("top")).toString(); }
void VGroup::setVerticalAlign(const std::string& v) { setStyle("verticalAlign", Value(v)); }
std::string VGroup::horizontalAlign() const { return getStyle("horizontalAlign", Value("left")).toString(); }
void VGroup::setHorizontalAlign(const std::string& v) { setStyle("horizontalAlign", Value(v)); }

void VGroup::updateDisplayList() {
  StackSettings s;
  s.horizontal = false;
  s.mainAlign = verticalAlign();
  s.crossAlign = horizontalAlign();
  s.gap = getConstraintValue("gap", Value(0)).toInt32();
  stackChildren(s);
}

// Percentages apply to the height that the other existing children leave, so the first pass must
// finish before a group is resized. In a column 500 high with one fixed child of 100, groups at 25
// and 75 percent get 100 and 300. Widths are a share of the full column width.
void VGroup::prepareDislplayList1(const std::vector<platform::DisplayObjectRef>& childs) {
  auto existing = [](const platform::DisplayObjectRef& o) {
    auto* c = dynamic_cast<ViewControl*>(o.get());
    return !c || c->exists();
  };
  double free = height();
  for (const auto& child : childs) {
    if (!existing(child)) continue;
    auto* g = dynamic_cast<Group*>(child.get());
    if (!(g && g->percentHeight() != 0)) free -= child->height();
  }
  for (const auto& child : childs) {
    auto* g = dynamic_cast<Group*>(child.get());
    if (!g || !g->exists()) continue;
    if (g->percentHeight() > 0) g->setHeight(free * g->percentHeight() * 0.01);
    if (g->percentWidth() > 0) g->setWidth(width() * g->percentWidth() * 0.01);
  }
}

}  // namespace tarvine
