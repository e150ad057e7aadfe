#pragma once
// An alert: a title, a message and buttons (the cancel button first, then
// the others, indexes in that order), shown over everything in the key
// window on a dimmed backdrop: a 270-point wide white box in the middle,
// buttons 44 points high side by side when there are two, else stacked.
// Tapping a button (or dismiss()) removes the alert and tells the handler
// the button's index, once.

#include <string>
#include <vector>

#include "platform/core/Callable.h"
#include "platform/native/View.h"

namespace platform::native {

class Button;
class Control;
class Label;

class AlertView : public View {
 public:
  using Handler = platform::Callable<void(AlertView&, int buttonIndex)>;
  static constexpr double kBoxWidth = 270;
  static constexpr double kButtonHeight = 44;

  AlertView(std::string title, std::string message, std::string cancelButtonTitle,
            std::vector<std::string> otherButtonTitles);

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  // Every button's title, by index.
  const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }
  int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }
  void setHandler(Handler handler) { handler_ = std::move(handler); }
  bool isVisible() const { return superview() != nullptr; }

  // Lays the alert over the key window (or the given window).
  void show();
  void showIn(View& window);
  void dismissWithClickedButtonIndex(int index);
  // The button views, by index (after show()).
  const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

 private:
  void build(Rect windowBounds);
  void onButton(Control& sender);

  std::string title_, message_;
  std::vector<std::string> buttonTitles_;
  bool hasCancel_;
  Handler handler_;
  std::vector<std::shared_ptr<Button>> buttons_;
};

}  // namespace platform::native
