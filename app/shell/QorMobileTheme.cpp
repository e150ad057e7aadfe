/*
 * Adds the application's own named styles to the mobile theme and replaces some of its defaults.
 * initializeStyleProviders works out the scaled bar sizes and registers one function per control
 * type and style name; the setters below run later, when a control is styled. Those functions
 * capture this theme and read its sizes at that time, so the theme must live as long as they can
 * be called.
 */
#include "app/shell/QorMobileTheme.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PanelScreen.h"
#include "platform/ui/ScrollContainer.h"

namespace kestrova::app {

using platform::ui::Button;
using platform::ui::Control;
using platform::ui::Header;
using platform::ui::LayoutGroup;

// The theme is shared between the installed theme and the caller.
std::shared_ptr<QorMobileTheme> QorMobileTheme::create() {
  auto theme = std::make_shared<QorMobileTheme>();
  platform::ui::Theme::install(theme);
  return theme;
}

void QorMobileTheme::initializeStyleProviders() {
  // The base goes first, so that functions registered below under the same type and name replace
  // its own; called last, it could put its own back.
  MobileTheme::initializeStyleProviders();
  // Both sizes follow the theme's scale: at a scale of 0.5 they are 45 and 50.
  headerHeight = roundHalfUp(90 * scale());
  footerHeight = roundHalfUp(100 * scale());

  // The cast to Button is unchecked and relies on this provider being used for buttons only; the
  // same goes for the casts in the other registrations.
  getStyleProviderFor("Button").setFunctionForStyleName(
      KSV_TOP_BUTTON, [this](Control& c) { setKsvTopButtonStyles(static_cast<Button&>(c)); });
  getStyleProviderFor("Button").setFunctionForStyleName(
      KSV_TAB_BUTTON, [this](Control& c) { setKsvTabButtonStyles(static_cast<Button&>(c)); });
  // Toggle buttons have a provider of their own, so the tab style must be registered a second time
  // under the same name.
  getStyleProviderFor("ToggleButton")
      .setFunctionForStyleName(KSV_TAB_BUTTON,
                               [this](Control& c) { setKsvTabToggleButtonStyles(static_cast<Button&>(c)); });
  getStyleProviderFor("Header").setFunctionForStyleName(
      KSV_HEADER, [this](Control& c) { setKsvHeaderStyles(static_cast<Header&>(c)); });
  getStyleProviderFor("LayoutGroup")
      .setFunctionForStyleName(KSV_FOOTER, [this](Control& c) { setKsvFooterStyles(static_cast<LayoutGroup&>(c)); });
  getStyleProviderFor("Panel").setDefaultStyleFunction([this](Control& c) { setPanelStyles(c); });
  // Headers inside a plain panel have their own style name, so they keep this styling although the
  // default header function below sets nothing.
  getStyleProviderFor("Header").setFunctionForStyleName(
      platform::ui::Panel::DEFAULT_CHILD_STYLE_NAME_HEADER,
      [this](Control& c) { setHeaderWithoutBackgroundStyles(static_cast<Header&>(c)); });

  // Replacements: panel screens keep the scroller settings only; plain
  // headers and the headers of panel screens are not styled.
  getStyleProviderFor("PanelScreen").setDefaultStyleFunction([this](Control& c) {
    setScrollerStyles(static_cast<platform::ui::ScrollContainer&>(c));
  });
  getStyleProviderFor("Header").setDefaultStyleFunction([](Control&) { platform::trace(""); });
  getStyleProviderFor("Header").setFunctionForStyleName(platform::ui::PanelScreen::DEFAULT_CHILD_STYLE_NAME_HEADER,
                                                        [](Control&) { platform::trace(""); });
}

void QorMobileTheme::setKsvTopButtonStyles(Button& button) const {
  // Only the touch area gets a minimum; no skin or visible size is set here.
  button.setMinTouchHeight(headerHeight);
  button.setMinTouchWidth(gridSize());
}

void QorMobileTheme::setKsvTabButtonStyles(Button& button) const {
  button.setDefaultSkin(solidQuad(gridSize(), gridSize(), 0xFFFFFF));
  button.setPadding(0);
  button.setGap(smallGutterSize());
  // With the minimum gap equal to the gap, the two agree on the smallest distance allowed.
  button.setMinGap(smallGutterSize());
  // The same minimum both ways makes a tab at least a square of footerHeight, for example 50 by 50
  // at a scale of 0.5.
  button.setMinWidth(footerHeight);
  button.setMinHeight(footerHeight);
  button.setMinTouchWidth(footerHeight);
  button.setMinTouchHeight(footerHeight);
}

// Toggle tabs share the plain tab's look; no skin for the selected state is set here.
void QorMobileTheme::setKsvTabToggleButtonStyles(Button& button) const { setKsvTabButtonStyles(button); }

void QorMobileTheme::setKsvHeaderStyles(Header& header) const {
  header.setMinWidth(headerHeight);
  header.setMinHeight(headerHeight);
  header.setPadding(smallGutterSize());
  header.setGap(smallGutterSize());
  header.setTitleGap(smallGutterSize());
  header.setBackgroundSkin(solidQuad(10, 10, 0xFF5F67));
  header.setTitleTextFormat(headerTitleTextFormat());
  // Asks for extra room at the top where the system's status bar lies over the stage. Panel
  // headers, styled further down, do without it.
  header.setUseExtraPaddingForOSStatusBar(true);
}

void QorMobileTheme::setKsvFooterStyles(LayoutGroup& group) const {
  // Footers take their minimum from headerHeight; in this class footerHeight sizes the tab
  // buttons.
  group.setMinWidth(headerHeight);
  group.setMinHeight(headerHeight);
  group.setBackgroundSkin(solidQuad(10, 10, 0xFFFFFF));
}

// The measures and title format match setKsvHeaderStyles, so a change to one usually belongs in
// the other; the background and the status bar padding are left out.
void QorMobileTheme::setHeaderWithoutBackgroundStyles(Header& header) const {
  header.setMinWidth(headerHeight);
  header.setMinHeight(headerHeight);
  header.setPadding(smallGutterSize());
  header.setGap(smallGutterSize());
  header.setTitleGap(smallGutterSize());
  header.setTitleTextFormat(headerTitleTextFormat());
}

void QorMobileTheme::setPanelStyles(Control& c) const {
  auto& panel = static_cast<platform::ui::ScrollContainer&>(c);
  // The shared scroller settings go first, so the background and paddings set here are the ones
  // that stay.
  setScrollerStyles(panel);
  panel.setBackgroundSkin(solidQuad(10, 10, 0xF4F2F2));
  panel.setPaddingTop(0);
  panel.setPaddingRight(smallGutterSize());
  panel.setPaddingBottom(0);
  panel.setPaddingLeft(smallGutterSize());
}

}  // namespace kestrova::app
