#pragma once
// The share SDK's icon sheet: a dimmed layer over the presenting screen with
// a white panel at the bottom showing the film's picture and text, one
// round-cornered button a target (in the order given) with its name under
// it, and "取消". Tapping a target hands the share to the SDK (postSNS) and
// closes the sheet; "取消" closes it. attach() lays out the sheet and binds
// its buttons once it is held by a shared_ptr.

#include <memory>
#include <string>
#include <vector>

#include "platform/native/Image.h"
#include "platform/native/View.h"

namespace platform::native {
class Button;
}

namespace platform::sdk {

class ShareSheetView : public platform::native::View {
 public:
  static constexpr double kPanelHeight = 220;
  static constexpr double kIconSize = 50;

  ShareSheetView(platform::native::Rect frame, std::string text, platform::native::ImageRef image,
                 std::vector<std::string> targets);

  void attach();
  const std::vector<std::string>& targets() const { return targets_; }
  const std::string& text() const { return text_; }
  bool hasImage() const { return image_ != nullptr; }
  // The button of a target (null when the sheet does not show it) and "取消".
  std::shared_ptr<platform::native::Button> targetButton(const std::string& target) const;
  const std::shared_ptr<platform::native::Button>& cancelButton() const { return cancel_; }

  // The name a person reads under a target's icon.
  static std::string targetName(const std::string& target);

 private:
  void choose(const std::string& target);
  void close();

  std::string text_;
  platform::native::ImageRef image_;
  std::vector<std::string> targets_;
  std::vector<std::shared_ptr<platform::native::Button>> buttons_;
  std::shared_ptr<platform::native::Button> cancel_;
};

}  // namespace platform::sdk
