/*
 * Derives a set of pixel sizes and text formats from the screen and applies them to controls by
 * style key. The constructor computes the metrics once; initializeStyleProviders() registers
 * functions that read them later, when a control is styled. Each function only calls setters on
 * the control it receives, creating new skin quads for it, so no skin is shared between controls.
 */
#include "platform/ui/MobileTheme.h"

#include <cmath>

#include "platform/runtime/Capabilities.h"
#include "platform/ui/Button.h"
#include "platform/ui/Header.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PanelScreen.h"

namespace platform::ui {

namespace {
// These densities are the ones at which a phone or a tablet gets a scale of exactly 1.
constexpr double kPhoneDPI = 326;
constexpr double kTabletDPI = 264;
constexpr double kTabletInches = 7;
}  // namespace

// Halves go towards positive infinity: 2.5 becomes 3 and -2.5 becomes -2.
int MobileTheme::roundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

MobileTheme::MobileTheme(bool scaleToDPI) {
  if (scaleToDPI) {
    const double dpi = Capabilities::screenDPI();
    const double w = Capabilities::screenResolutionX(), h = Capabilities::screenResolutionY();
    // The screen diagonal in inches picks the class: 1920 by 1080 at 401 dpi is about 5.5 inches,
    // so a phone, with a scale of 401 / 326 = 1.23. The grid is then 140 and the gutter 14. A
    // density of 0 or less skips the division and gives a scale of 1.
    const bool tablet = dpi > 0 && std::sqrt(w * w + h * h) / dpi >= kTabletInches;
    scale_ = dpi > 0 ? dpi / (tablet ? kTabletDPI : kPhoneDPI) : 1;
  }
  gridSize_ = roundHalfUp(114 * scale_);
  smallGutterSize_ = roundHalfUp(11 * scale_);
  headerTitleFormat_ = TextFormat{"Noto Sans CJK SC", static_cast<double>(roundHalfUp(30 * scale_)), 0xFFFFFF, false};
  buttonLabelFormat_ = TextFormat{"Noto Sans CJK SC", static_cast<double>(roundHalfUp(26 * scale_)), 0x333333, false};
}

void MobileTheme::initializeStyleProviders() {
  // The functions capture this, so the theme must outlive every use of them. The casts are
  // unchecked: a control that returns "Button" as its styleKey() must really derive from Button,
  // and the same holds for the other keys.
  getStyleProviderFor("Button").setDefaultStyleFunction([this](Control& c) { setButtonStyles(static_cast<Button&>(c)); });
  getStyleProviderFor("ToggleButton").setDefaultStyleFunction([this](Control& c) {
    setButtonStyles(static_cast<Button&>(c));
  });
  StyleProvider& headers = getStyleProviderFor("Header");
  headers.setDefaultStyleFunction([this](Control& c) { setHeaderStyles(static_cast<Header&>(c)); });
  // Headers carrying either of these style names get the panel variant, which leaves the
  // background alone.
  headers.setFunctionForStyleName(Panel::DEFAULT_CHILD_STYLE_NAME_HEADER,
                                  [this](Control& c) { setPanelHeaderStyles(static_cast<Header&>(c)); });
  headers.setFunctionForStyleName(PanelScreen::DEFAULT_CHILD_STYLE_NAME_HEADER,
                                  [this](Control& c) { setPanelHeaderStyles(static_cast<Header&>(c)); });
  getStyleProviderFor("ScrollContainer").setDefaultStyleFunction([this](Control& c) {
    setScrollerStyles(static_cast<ScrollContainer&>(c));
  });
  getStyleProviderFor("Panel").setDefaultStyleFunction([this](Control& c) { setPanelStyles(c); });
  getStyleProviderFor("PanelScreen").setDefaultStyleFunction([this](Control& c) { setPanelScreenStyles(c); });
}

// Shared by plain scroll containers, panels and panel screens, so a change here reaches all three.
void MobileTheme::setScrollerStyles(ScrollContainer& scroller) const {
  scroller.setScrollBarDisplayMode("float");
  scroller.setInteractionMode("touch");
}

void MobileTheme::setButtonStyles(Button& button) const {
  // Button records the skin's size as a lower bound, so the quad is created at full grid size,
  // unlike the 10 by 10 ones below.
  button.setDefaultSkin(solidQuad(gridSize_, gridSize_, 0xE6E6E6));
  button.setLabelTextFormat(buttonLabelFormat_);
  button.setPaddings(smallGutterSize_, 2 * smallGutterSize_, smallGutterSize_, 2 * smallGutterSize_);
  button.setGap(smallGutterSize_);
  button.setMinGap(smallGutterSize_);
  button.setMinWidth(gridSize_);
  button.setMinHeight(gridSize_);
  button.setMinTouchWidth(gridSize_);
  button.setMinTouchHeight(gridSize_);
}

void MobileTheme::setHeaderStyles(Header& header) const {
  header.setMinWidth(gridSize_);
  header.setMinHeight(gridSize_);
  header.setPadding(smallGutterSize_);
  header.setGap(smallGutterSize_);
  header.setTitleGap(smallGutterSize_);
  // The quad's own size does not matter, because Header::draw() stretches it and does not measure
  // it.
  header.setBackgroundSkin(solidQuad(10, 10, 0x3A3A3A));
  header.setTitleTextFormat(headerTitleFormat_);
}

// Matches setHeaderStyles() except that no background skin is set; keep the shared metrics in step
// when changing either.
void MobileTheme::setPanelHeaderStyles(Header& header) const {
  header.setMinWidth(gridSize_);
  header.setMinHeight(gridSize_);
  header.setPadding(smallGutterSize_);
  header.setGap(smallGutterSize_);
  header.setTitleGap(smallGutterSize_);
  header.setTitleTextFormat(headerTitleFormat_);
}

void MobileTheme::setPanelStyles(Control& c) const {
  // Needs a control that derives from ScrollContainer, as the cast is not checked.
  auto& panel = static_cast<ScrollContainer&>(c);
  setScrollerStyles(panel);
  panel.setBackgroundSkin(solidQuad(10, 10, 0xE6E6E6));
  panel.setPaddingTop(0);
  panel.setPaddingRight(smallGutterSize_);
  panel.setPaddingBottom(0);
  panel.setPaddingLeft(smallGutterSize_);
}

// Unlike setPanelStyles(), this sets no paddings, so the screen keeps those it already has.
void MobileTheme::setPanelScreenStyles(Control& c) const {
  auto& screen = static_cast<ScrollContainer&>(c);
  setScrollerStyles(screen);
  screen.setBackgroundSkin(solidQuad(10, 10, 0xE6E6E6));
}

}  // namespace platform::ui
