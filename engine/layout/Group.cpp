/*
 * Sizes and places the children of a container. A plain group only sizes them, in
 * updateDisplayList; rows and columns fill in StackSettings and call stackChildren, which sizes
 * the children first and then places them along and across one axis. Both mark each child they
 * have handled for a resize, so the change travels down the tree. Indexes are PanelControl's
 * content indexes, so the background takes no part, and children whose exists flag is off are
 * skipped.
 */
#include "engine/layout/Group.h"

#include <cmath>
#include <stdexcept>

#include "engine/foundation/ActionScriptEval.h"
#include "platform/core/MethodBind.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& Group::staticClassInfo() {
  static const auto info = platform::ClassBuilder<Group>("Group", &PanelControl::staticClassInfo())
                               .prop("paddingLeft", &Group::paddingLeft, &Group::setPaddingLeft)
                               .prop("paddingRight", &Group::paddingRight, &Group::setPaddingRight)
                               .prop("paddingTop", &Group::paddingTop, &Group::setPaddingTop)
                               .prop("paddingBottom", &Group::paddingBottom, &Group::setPaddingBottom)
                               .method("removeAll", platform::bindMethod(&Group::removeAll))
                               .build();
  return info;
}

Group::Group() = default;
Group::~Group() = default;

// An exists change is turned into a resize and any other flag is dropped here.
void Group::invalidate(int flag) {
  if (flag == INVALIDATE_FLAG_RESIZE || flag == INVALIDATE_FLAG_EXISTS) PanelControl::invalidate(INVALIDATE_FLAG_RESIZE);
}

// At 200 by 0 nothing happens: the layout waits for a call that finds both sides positive.
void Group::sizeSet() {
  if (width() > 0 && height() > 0) updateSizeChanged();
}

// A text result is not converted: "120" as a string counts as 0, like null.
double Group::evalSize(const Value& expression) const {
  Value v = ActionScriptEval::eval(expression.toString(), context(), Value(nullptr));
  return v.isNumber() ? v.toNumber() : 0;
}

// The reference comes out of a temporary shared_ptr, so it is good only while something else,
// normally the child list, owns the child.
ViewControl& Group::layoutChild(int index) const {
  auto* c = dynamic_cast<ViewControl*>(getChildAt(index).get());
  if (!c) throw std::runtime_error("TypeError: child " + std::to_string(index) + " of a group is not a layout view");
  return *c;
}

ViewControl* Group::existingChild(int index) const {
  auto* c = dynamic_cast<ViewControl*>(getChildAt(index).get());
  return c && c->exists() ? c : nullptr;
}

// A percentage wins over a size expression, and a child with neither keeps its size. In a group
// 200 wide, 50 percent gives 200 * 50 * 0.01 = 100.
void Group::updateDisplayList() {
  const double w = width(), h = height();
  for (int i = 0; i < length(); ++i) {
    ViewControl& c = layoutChild(i);
    if (!c.exists()) continue;
    if (c.percentHeight() > 0) c.setHeight(h * c.percentHeight() * 0.01);
    else if (!c.evalHeight().isNull()) c.setHeight(evalSize(c.evalHeight()));
    if (c.percentWidth() > 0) c.setWidth(w * c.percentWidth() * 0.01);
    else if (!c.evalWidth().isNull()) c.setWidth(evalSize(c.evalWidth()));
    c.invalidate(INVALIDATE_FLAG_RESIZE);
  }
}

// The background goes first because dropBackground also clears the pointer to it; while that is
// set, getChildAt and length discount one child.
void Group::removeAll(bool dispose) {
  dropBackground(dispose);
  removeChildren(0, -1, dispose);
}

void Group::prepareDislplayList1(const std::vector<platform::DisplayObjectRef>& childs) {
  for (const auto& child : childs) {
    auto* g = dynamic_cast<Group*>(child.get());
    if (!g || !g->exists()) continue;
    if (g->percentHeight() > 0) g->setHeight(height() * g->percentHeight() * 0.01);
    if (g->percentWidth() > 0) g->setWidth(width() * g->percentWidth() * 0.01);
  }
}

// Works in passes that depend on each other: fixed and computed sizes, then percentages of what is
// left, then positions, which need the final sizes. The lambdas swap width with height and x with
// y, so one body serves rows and columns.
void Group::stackChildren(const StackSettings& s) {
  const bool hz = s.horizontal;
  const double mainSize = hz ? width() : height();
  const double crossSize = hz ? height() : width();
  auto pad = [&](const char* name) { return getConstraintValue(name, Value(0)).toNumber(); };
  const double mainStart = pad(hz ? "paddingLeft" : "paddingTop");
  const double mainEnd = pad(hz ? "paddingRight" : "paddingBottom");
  const double crossStart = pad(hz ? "paddingTop" : "paddingLeft");
  const double crossEnd = pad(hz ? "paddingBottom" : "paddingRight");
  auto mainOf = [hz](const ViewControl& c) { return hz ? c.width() : c.height(); };
  auto crossOf = [hz](const ViewControl& c) { return hz ? c.height() : c.width(); };
  auto setMain = [hz](ViewControl& c, double v) { hz ? c.setWidth(v) : c.setHeight(v); };
  auto setCross = [hz](ViewControl& c, double v) { hz ? c.setHeight(v) : c.setWidth(v); };
  auto setMainPos = [hz](ViewControl& c, double v) { hz ? c.setX(v) : c.setY(v); };
  auto setCrossPos = [hz](ViewControl& c, double v) { hz ? c.setY(v) : c.setX(v); };
  auto percentMain = [hz](const ViewControl& c) { return hz ? c.percentWidth() : c.percentHeight(); };
  auto percentCross = [hz](const ViewControl& c) { return hz ? c.percentHeight() : c.percentWidth(); };
  auto evalMain = [hz](const ViewControl& c) -> const Value& { return hz ? c.evalWidth() : c.evalHeight(); };
  const int n = length();

  // The space left by children of fixed or computed size.
  double free = mainSize;
  for (int i = 0; i < n; ++i) {
    ViewControl& c = layoutChild(i);
    if (!c.exists()) continue;
    // Expressions are evaluated now, so that their result can be taken off before any percentage
    // is applied.
    if (!evalMain(c).isNull()) {
      setMain(c, evalSize(evalMain(c)));
      free -= mainOf(c);
    } else if (percentMain(c) == 0) {
      free -= mainOf(c);
    }
  }
  for (int i = 0; i < n; ++i) {
    ViewControl& c = layoutChild(i);
    if (!c.exists()) continue;
    // In a row 400 wide with one fixed child of 100, free is 300 and a 50 percent child gets 150.
    // Across the axis the percentage is of the full crossSize.
    if (percentMain(c) > 0) setMain(c, free * percentMain(c) * 0.01);
    if (percentCross(c) > 0) setCross(c, crossSize * percentCross(c) * 0.01);
    c.invalidate(INVALIDATE_FLAG_RESIZE);
  }

  // Along the axis.
  double total = 0;
  for (int i = 0; i < n; ++i)
    if (ViewControl* c = existingChild(i)) total += mainOf(*c);
  const char* start = hz ? "left" : "top";
  const char* centre = hz ? "center" : "middle";
  const char* end = hz ? "right" : "bottom";
  auto forward = [&](double pos, double step) {
    for (int i = 0; i < n; ++i) {
      if (ViewControl* c = existingChild(i)) {
        setMainPos(*c, pos);
        pos += mainOf(*c) + step;
      }
    }
  };
  if (s.mainAlign == start) {
    forward(mainStart, s.gap);
  } else if (s.mainAlign == centre) {
    // Two children of 50 with gap 10 in 300 start at (300 - 100 - 10) * 0.5 = 95, the second at
    // 155.
    forward((mainSize - total - s.gap * (n - 1)) * 0.5, s.gap);
  } else if (s.mainAlign == end) {
    double pos = mainSize - mainEnd;
    // Placed from the last child backwards, so the last one ends at the padding and the order on
    // screen stays that of the child list.
    for (int i = n - 1; i >= 0; --i) {
      if (ViewControl* c = existingChild(i)) {
        setMainPos(*c, pos - mainOf(*c));
        pos = pos - mainOf(*c) - s.gap;
      }
    }
  } else if (s.mainAlign == "equally") {
    // Without padding, three children of 100 in 400 get trunc(100 / 4) = 25 before each: 25, 150,
    // 275.
    double spacing = std::trunc((mainSize - mainStart - mainEnd - total) / (n + 1));
    forward(spacing, spacing);
  }

  // Across the axis, each child by itself.
  const char* crossStartName = hz ? "top" : "left";
  const char* crossCentre = hz ? "middle" : "center";
  const char* crossEndName = hz ? "bottom" : "right";
  for (int i = 0; i < n; ++i) {
    ViewControl* c = existingChild(i);
    if (!c) continue;
    // An alignment name that matches none of these leaves the child's position across the axis as
    // it was.
    if (s.crossAlign == crossStartName) setCrossPos(*c, crossStart);
    else if (s.crossAlign == crossCentre) setCrossPos(*c, (crossSize - crossOf(*c)) * 0.5);
    else if (s.crossAlign == crossEndName) setCrossPos(*c, crossSize - crossEnd - crossOf(*c));
  }
}

}  // namespace tarvine
