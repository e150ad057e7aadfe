#pragma once
// A row whose background is a speech bubble: the rectangle of the group with
// a triangular pointer hanging `hump` pixels below its bottom edge, centred
// half the group's height from the left edge. The bubble is redrawn into a
// new texture at every relayout; without a hump set it has no pointer.

#include <limits>
#include <memory>

#include "engine/layout/HGroup.h"

namespace tarvine {

class HGroupBox : public HGroup {
  PLATFORM_OBJECT(HGroupBox)
 public:
  HGroupBox();
  ~HGroupBox() override;

  void updateBackground() override;

  double hump() const { return _hump; }
  void setHump(double v) { _hump = v; }

  void dispose() override;

 private:
  std::shared_ptr<platform::BitmapData> drawBubble() const;

  double _hump = std::numeric_limits<double>::quiet_NaN();
  std::shared_ptr<platform::ConcreteTexture> bubbleTexture_;
};

}  // namespace tarvine
