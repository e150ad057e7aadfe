#pragma once
// A layout view with an optional background behind its children: a solid
// rectangle of one colour, or, when a corner radius is set, a rounded
// rectangle drawn once into a texture and then only stretched. The background
// is child 0; length and getChildAt skip it, so layouts see only content.

#include <cstdint>
#include <functional>

#include "engine/layout/ViewControl.h"

namespace platform {
class BitmapData;
class ConcreteTexture;
}  // namespace platform

namespace tarvine {

class PanelControl : public ViewControl {
  PLATFORM_OBJECT(PanelControl)
 public:
  // The colour that means "no background".
  static constexpr uint32_t NO_COLOR = 0xFFFFFFFF;

  PanelControl();
  ~PanelControl() override;

  // Placed, laid out and given its background at once when it has a size.
  void initialize() override;
  void updateSizeChanged() override;
  // Content child at index (the background skipped).
  platform::DisplayObjectRef getChildAt(int index) const override;
  // Number of content children.
  int length() const { return numChildren() - (_background ? 1 : 0); }
  // Makes the background on first need, or stretches the one there.
  virtual void updateBackground();

  // Read when a background is made; later changes do not alter it.
  uint32_t backgroundColor() const { return _backgroundColor; }
  void setBackgroundColor(uint32_t v) { _backgroundColor = v; }
  double backgroundAlpha() const { return _backgroundAlpha; }
  void setBackgroundAlpha(double v) { _backgroundAlpha = v; }
  double topLeftRadius() const { return mTopLeftRadius; }
  void setTopLeftRadius(double v) { mTopLeftRadius = v; }
  double topRightRadius() const { return mTopRightRadius; }
  void setTopRightRadius(double v) { mTopRightRadius = v; }
  double bottomLeftRadius() const { return mBottomLeftRadius; }
  void setBottomLeftRadius(double v) { mBottomLeftRadius = v; }
  double bottomRightRadius() const { return mBottomRightRadius; }
  void setBottomRightRadius(double v) { mBottomRightRadius = v; }

  const platform::DisplayObjectRef& background() const { return _background; }

  void dispose() override;

 protected:
  using BitmapDrawing = std::function<std::shared_ptr<platform::BitmapData>(const PanelControl&)>;
  // A texture of what draw makes now (null when it makes nothing); when the
  // drawing context comes back, draw runs again with the panel's values of
  // that moment and its bitmap is uploaded into the texture.
  std::shared_ptr<platform::ConcreteTexture> drawnTexture(const BitmapDrawing& draw);
  // Puts a new background in as child 0 (replacing none).
  void setBackground(platform::DisplayObjectRef background);
  // Detaches and forgets the background; with dispose, also disposes it
  // and the texture drawn for it.
  void dropBackground(bool dispose = false);

 private:
  // A rounded rectangle of the panel's size, colour, alpha and radii,
  // rasterised once into a texture that is redrawn from the panel's values
  // when the drawing context comes back; null below one pixel each way.
  platform::DisplayObjectRef makeRoundedBackground();
  std::shared_ptr<platform::BitmapData> drawRoundedRectangle() const;

  std::shared_ptr<platform::ConcreteTexture> _backgroundTexture;
  platform::DisplayObjectRef _background;
  uint32_t _backgroundColor = NO_COLOR;
  double _backgroundAlpha = 1;
  double mTopLeftRadius = 0, mTopRightRadius = 0, mBottomLeftRadius = 0, mBottomRightRadius = 0;
};

using PanelControlRef = std::shared_ptr<PanelControl>;

}  // namespace tarvine
