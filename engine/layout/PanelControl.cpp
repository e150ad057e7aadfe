/*
 * Keeps one optional background as child 0 and hides it from content indexes. A size change runs
 * the base layout and then updateBackground, which makes a quad or a rounded image the first time
 * and afterwards only stretches it. _background is the shared state: while it is set, getChildAt
 * and length both allow for one extra child, so it must match what is really in the child list.
 */
#include "engine/layout/PanelControl.h"

#include "platform/runtime/BitmapData.h"
#include "platform/scene/Image.h"
#include "platform/scene/Quad.h"
#include "platform/scene/Texture.h"
#include "platform/scene/classic/Shape.h"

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
  if (width() > 0 && height() > 0) updateSizeChanged();
}

void PanelControl::updateSizeChanged() {
  ViewControl::updateSizeChanged();
  updateBackground();
}

// With a background, content child 0 is display child 1.
platform::DisplayObjectRef PanelControl::getChildAt(int index) const {
  return ViewControl::getChildAt(_background ? index + 1 : index);
}

void PanelControl::setBackground(platform::DisplayObjectRef background) {
  _background = std::move(background);
  addChildAt(_background, 0);
}

// The field is cleared before the removal, so code running during removeChild already sees a panel
// without a background; the local bg keeps the object alive until the end. The parent check covers
// a background that was already taken out elsewhere.
void PanelControl::dropBackground(bool dispose) {
  if (!_background) return;
  platform::DisplayObjectRef bg = std::move(_background);
  _background = nullptr;
  if (bg->parent() == this) removeChild(bg);
  if (!dispose) return;
  bg->dispose();
  if (_backgroundTexture) _backgroundTexture->dispose();
  _backgroundTexture = nullptr;
}

void PanelControl::updateBackground() {
  const double w = width(), h = height();
  if (_background) {
    // A panel shrunk to zero leaves the background at its last size.
    if (w > 0 && h > 0) {
      _background->setWidth(w);
      _background->setHeight(h);
    }
    return;
  }
  if (_backgroundColor == NO_COLOR) return;
  if (mTopLeftRadius != 0 || mTopRightRadius != 0 || mBottomLeftRadius != 0 || mBottomRightRadius != 0) {
    // Below one pixel no background is set, so the next size change tries again. The image made
    // here is stretched later, corners included: drawn at 100 wide and shown at 200, its corners
    // are twice as wide.
    if (auto rounded = makeRoundedBackground()) setBackground(rounded);
    return;
  }
  auto quad = std::make_shared<platform::Quad>(w, h, _backgroundColor);
  quad->setAlpha(_backgroundAlpha);
  setBackground(quad);
}

// The bitmap has whole pixels, so a width of 100.9 gives 100, while the shape is drawn at the full
// size.
std::shared_ptr<platform::BitmapData> PanelControl::drawRoundedRectangle() const {
  const int w = static_cast<int>(static_cast<uint32_t>(width()));
  const int h = static_cast<int>(static_cast<uint32_t>(height()));
  if (w < 1 || h < 1) return nullptr;
  platform::classic::Shape shape;
  shape.graphics().beginFill(_backgroundColor, _backgroundAlpha);
  shape.graphics().drawRoundRectComplex(0, 0, width(), height(), mTopLeftRadius, mTopRightRadius, mBottomLeftRadius,
                                        mBottomRightRadius);
  shape.graphics().endFill();
  // Filled with the colour as an ARGB value: a 0xRRGGBB colour leaves the corners transparent.
  auto bitmap = platform::BitmapData::create(w, h, true, _backgroundColor);
  bitmap->draw(shape);
  return bitmap;
}

// draw is used now and copied into the restore call, so it must depend only on the panel it is
// given and not on locals of the caller.
std::shared_ptr<platform::ConcreteTexture> PanelControl::drawnTexture(const BitmapDrawing& draw) {
  auto bitmap = draw(*this);
  if (!bitmap) return nullptr;
  auto texture = platform::Texture::fromBitmapData(*bitmap, false, false, 1, "bgra", false);
  // The texture keeps its restore call, so the call may name it; the panel it
  // redraws from may be gone by then.
  platform::ConcreteTexture* raw = texture.get();
  texture->root()->setOnRestore(platform::callable_fn(this, [this, raw, draw] {
    if (auto redrawn = draw(*this)) raw->uploadBitmapData(*redrawn);
  }));
  // The pixels are not needed after the upload, as a restore draws them again.
  bitmap->dispose();
  return texture;
}

platform::DisplayObjectRef PanelControl::makeRoundedBackground() {
  // A rounded background needs at least one pixel each way.
  _backgroundTexture = drawnTexture([](const PanelControl& p) { return p.drawRoundedRectangle(); });
  return _backgroundTexture ? std::make_shared<platform::Image>(_backgroundTexture) : nullptr;
}

// Unlike dropBackground, this only forgets the background: it is still in the child list when the
// base class disposes.
void PanelControl::dispose() {
  _background = nullptr;
  if (_backgroundTexture) _backgroundTexture->dispose();
  _backgroundTexture = nullptr;
  ViewControl::dispose();
}

}  // namespace tarvine
