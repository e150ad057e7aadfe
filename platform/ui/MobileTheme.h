#pragma once
// The touch UI library's theme for phones and tablets. With scaling to the
// screen's density on, sizes are multiplied by scale() = the screen's DPI
// over 326 on phones, over 264 on tablets (a screen diagonal of 7 inches or
// more); off, scale() is 1. gridSize() is 114 and smallGutterSize() 11,
// scaled and rounded (halves up).
//
// It styles buttons and toggle buttons (a light solid skin, dark label),
// headers (a dark bar with a white centred title), the headers of panels and
// panel screens (title only), panels (scroller settings, a light
// background, gutter paddings at the sides) and panel screens (scroller
// settings and a light background). Subclasses replace or add styles after
// calling this theme's initializeStyleProviders.

#include <cstdint>
#include <memory>

#include "platform/scene/Quad.h"
#include "platform/ui/TextFormat.h"
#include "platform/ui/Theme.h"

namespace platform::ui {

class Button;
class Header;
class ScrollContainer;

class MobileTheme : public Theme {
 public:
  explicit MobileTheme(bool scaleToDPI = true);

  double scale() const { return scale_; }
  int gridSize() const { return gridSize_; }
  int smallGutterSize() const { return smallGutterSize_; }
  const TextFormat& headerTitleTextFormat() const { return headerTitleFormat_; }

  // Rounds to the nearest whole number, halves up.
  static int roundHalfUp(double v);
  // A solid quad of one colour (full alpha), to be stretched.
  static QuadRef solidQuad(double w, double h, uint32_t color) { return std::make_shared<Quad>(w, h, color); }

 protected:
  void initializeStyleProviders() override;

  void setScrollerStyles(ScrollContainer& scroller) const;
  void setButtonStyles(Button& button) const;
  void setHeaderStyles(Header& header) const;
  void setPanelHeaderStyles(Header& header) const;
  void setPanelStyles(Control& panel) const;
  void setPanelScreenStyles(Control& screen) const;

 private:
  double scale_ = 1;
  int gridSize_ = 114;
  int smallGutterSize_ = 11;
  TextFormat headerTitleFormat_;
  TextFormat buttonLabelFormat_;
};

}  // namespace platform::ui
