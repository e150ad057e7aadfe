/*
 * Adds an optional background to a view control, kept as its child at index 0 and stretched to the
 * control's size. A size change runs the base class's update first, then updateBackground, which
 * resizes the present background or builds one from the colour, alpha and radii. getChildAt hides
 * the background from callers by shifting their index.
 */
#include "engine/foundation/PanelControl.h"

#include "platform/scene/Quad.h"

namespace tarvine {

const platform::ClassInfo& PanelControl::staticClassInfo() {
  using P = PanelControl;
  static const auto info = platform::ClassBuilder<P>("PanelControl", &ViewControl::staticClassInfo())
                               .prop("length", &P::length)
                               .prop("backgroundColor", &P::backgroundColor, &P::setBackgroundColor)
                               .prop("backgroundAlpha", &P::backgroundAlpha, &P::setBackgroundAlpha)
                               .prop("topLeftRadius", &P::topLeftRadius, &P::setTopLeftRadius)
                               .prop("topRightRadius", &P::topRightRadius, &P::setTopRightRadius)
                               .prop("bottomLeftRadius", &P::bottomLeftRadius, &P::setBottomLeftRadius)
                               .prop("bottomRightRadius", &P::bottomRightRadius, &P::setBottomRightRadius)
                               .build();
  return info;
}

PanelControl::PanelControl() = default;
PanelControl::~PanelControl() = default;

void PanelControl::initialize() {
  // Without a positive width and height no update runs here.
  if (width() > 0 && height() > 0) updateSizeChanged();
}

void PanelControl::updateSizeChanged() {
  ViewControl::updateSizeChanged();
  updateBackground();
}

platform::DisplayObjectRef PanelControl::getChildAt(int index) const {
  // With a background, index 0 means the base class's child 1.
  return ViewControl::getChildAt(_background ? index + 1 : index);
}

void PanelControl::setBackground(platform::DisplayObjectRef background) {
  _background = std::move(background);
  addChildAt(_background, 0);
}

void PanelControl::dropBackground() {
  if (!_background) return;
  // The local reference keeps the object alive through the removal, while the cleared field
  // already stops the index shift in getChildAt.
  platform::DisplayObjectRef bg = std::move(_background);
  _background = nullptr;
  // A background that has since moved to another parent is left there.
  if (bg->parent() == this) removeChild(bg);
}

void PanelControl::updateBackground() {
  const double w = width(), h = height();
  // An existing background is only resized, and keeps its last size when either side is not
  // positive. Colour, alpha and radii are read only when one is built, so it has to be dropped
  // before new values show through this method.
  if (_background) {
    if (w > 0 && h > 0) {
      _background->setWidth(w);
      _background->setHeight(h);
    }
    return;
  }
  if (_backgroundColor == NO_COLOR) return;
  // One nonzero corner is enough to take the rounded path.
  if (mTopLeftRadius != 0 || mTopRightRadius != 0 || mBottomLeftRadius != 0 || mBottomRightRadius != 0) {
    setBackground(makeRoundedBackground());
    return;
  }
  auto quad = std::make_shared<platform::Quad>(w, h, _backgroundColor);
  quad->setAlpha(_backgroundAlpha);
  setBackground(quad);
}

platform::DisplayObjectRef PanelControl::makeRoundedBackground() {
  // Until textures exist in the scene graph, a solid rectangle stands in.
  auto quad = std::make_shared<platform::Quad>(width(), height(), _backgroundColor);
  quad->setAlpha(_backgroundAlpha);
  return quad;
}

void PanelControl::dispose() {
  _background = nullptr;
  ViewControl::dispose();
}

}  // namespace tarvine
