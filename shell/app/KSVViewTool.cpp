/*
 * Puts the shared toast into the key window and starts it, through one manager made on first use.
 */
#include "shell/app/KSVViewTool.h"

#include "platform/native/Window.h"
#include "shell/app/KSVshowToastText.h"

namespace kestrova::shell {

const std::shared_ptr<KSVViewTool>& KSVViewTool::sharedManager() {
  static const std::shared_ptr<KSVViewTool> manager = std::make_shared<KSVViewTool>();
  return manager;
}

void KSVViewTool::showToastText(const std::string& text) {
  auto toast = KSVshowToastText::shareManager(text);
  // Without a key window the toast is attached nowhere, yet moveToView still runs.
  if (auto window = platform::native::Window::keyWindow()) window->addSubview(toast);
  toast->moveToView(text);
}

}  // namespace kestrova::shell
