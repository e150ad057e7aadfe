#pragma once
// The application's theme: the library's mobile theme (scaled to the screen
// density) plus four style names of its own and a few replacements:
//   KSV_HEADER      a header: red bar (0xFF5F67), at least headerHeight,
//                   padded for the system status bar;
//   KSV_FOOTER      a layout group used as a footer: white, at least headerHeight;
//   KSV_TOP_BUTTON  a title-bar button: touch area headerHeight high, gridSize wide;
//   KSV_TAB_BUTTON  a tab (button or toggle button): white square, no padding,
//                   at least footerHeight each way.
// Panels get a light grey background (0xF4F2F2) with side gutters and
// unskinned headers (as do alerts' headers); panel screens keep only the
// scroller settings; headers without a style name of this theme and the
// headers of panel screens are left unstyled (an empty diagnostic line).
// headerHeight = 90 and footerHeight = 100, scaled and rounded halves up.

#include "platform/ui/Button.h"
#include "platform/ui/Header.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/MobileTheme.h"

namespace kestrova::app {

class QorMobileTheme : public platform::ui::MobileTheme {
 public:
  static constexpr const char* KSV_HEADER = "KSV_HEADER";
  static constexpr const char* KSV_FOOTER = "KSV_FOOTER";
  static constexpr const char* KSV_TOP_BUTTON = "KSV_TOP_BUTTON";
  static constexpr const char* KSV_TAB_BUTTON = "KSV_TAB_BUTTON";

  // Scaled to the screen density, as the application creates it.
  QorMobileTheme() : MobileTheme(true) {}
  // Makes the theme and installs it as the library's theme.
  static std::shared_ptr<QorMobileTheme> create();

  int headerHeight = 0;
  int footerHeight = 0;

 protected:
  void initializeStyleProviders() override;

  void setKsvTopButtonStyles(platform::ui::Button& button) const;
  void setKsvTabButtonStyles(platform::ui::Button& button) const;
  void setKsvTabToggleButtonStyles(platform::ui::Button& button) const;
  void setKsvHeaderStyles(platform::ui::Header& header) const;
  void setKsvFooterStyles(platform::ui::LayoutGroup& group) const;
  void setHeaderWithoutBackgroundStyles(platform::ui::Header& header) const;
  void setPanelStyles(platform::ui::Control& panel) const;
};

}  // namespace kestrova::app
