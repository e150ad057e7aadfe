#pragma once
// Shows toasts for the page actions: showToastText puts the one toast
// (KSVshowToastText) in front in the key window and shows the text.

#include <memory>
#include <string>

namespace kestrova::shell {

class KSVViewTool {
 public:
  static const std::shared_ptr<KSVViewTool>& sharedManager();
  void showToastText(const std::string& text);
};

}  // namespace kestrova::shell
