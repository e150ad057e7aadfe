#pragma once
// A layout group whose content area is inset by paddings, with the settings
// of a scrolling view: a scroll policy per direction ("auto", "on", "off"),
// how its scroll bars show and how it is scrolled. The screens of this
// application turn scrolling off; content is laid out, never dragged.

#include <string>

#include "platform/ui/LayoutGroup.h"

namespace platform::ui {

class ScrollContainer : public LayoutGroup {
  PLATFORM_OBJECT(ScrollContainer)
 public:
  static constexpr const char* SCROLL_POLICY_AUTO = "auto";
  static constexpr const char* SCROLL_POLICY_ON = "on";
  static constexpr const char* SCROLL_POLICY_OFF = "off";

  ScrollContainer();
  ~ScrollContainer() override;

  const char* styleKey() const override { return "ScrollContainer"; }

  const std::string& horizontalScrollPolicy() const { return horizontalScrollPolicy_; }
  void setHorizontalScrollPolicy(const std::string& p) { horizontalScrollPolicy_ = p; }
  const std::string& verticalScrollPolicy() const { return verticalScrollPolicy_; }
  void setVerticalScrollPolicy(const std::string& p) { verticalScrollPolicy_ = p; }
  // "float" (shown while scrolling) or "fixed".
  const std::string& scrollBarDisplayMode() const { return scrollBarDisplayMode_; }
  void setScrollBarDisplayMode(const std::string& m) { scrollBarDisplayMode_ = m; }
  // "touch" (dragged by a finger) or "mouse".
  const std::string& interactionMode() const { return interactionMode_; }
  void setInteractionMode(const std::string& m) { interactionMode_ = m; }

  double paddingTop() const { return paddingTop_; }
  void setPaddingTop(double v);
  double paddingRight() const { return paddingRight_; }
  void setPaddingRight(double v);
  double paddingBottom() const { return paddingBottom_; }
  void setPaddingBottom(double v);
  double paddingLeft() const { return paddingLeft_; }
  void setPaddingLeft(double v);
  void setPadding(double v);

 protected:
  void contentInsets(double& left, double& top, double& right, double& bottom) const override;

 private:
  std::string horizontalScrollPolicy_ = SCROLL_POLICY_AUTO;
  std::string verticalScrollPolicy_ = SCROLL_POLICY_AUTO;
  std::string scrollBarDisplayMode_ = "float";
  std::string interactionMode_ = "touch";
  double paddingTop_ = 0, paddingRight_ = 0, paddingBottom_ = 0, paddingLeft_ = 0;
};

}  // namespace platform::ui
