#pragma once
// The base of the shell's full-screen screens. Its viewDidLoad (which
// subclasses call first) hides the navigation controller's own bar, makes
// the status bar light, turns off the automatic scroll insets and paints
// the view dark grey (51, 51, 51); screens then set their own background.
// createMyNavigationBar builds the screen's own bar (MyNavigationBar) once,
// from the screen's viewDidLoad, keeps it as navigation() and adds it on
// top of what the screen has added so far.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/native/ViewController.h"
#include "shell/app/MyNavigationBar.h"

namespace kestrova::shell {

class RootViewController : public platform::native::ViewController {
 public:
  const std::shared_ptr<MyNavigationBar>& navigation() const { return navigation_; }
  bool automaticallyAdjustsScrollViewInsets() const { return automaticallyAdjustsScrollViewInsets_; }

  // Arguments in order: background picture name, title, title view, left
  // and right items, the items' action, the background colour, the title's
  // colour and font.
  void createMyNavigationBarWithBgImageName(const std::optional<std::string>& bgImageName,
                                            const std::optional<std::string>& title,
                                            const std::shared_ptr<platform::native::ImageView>& titleView,
                                            const std::vector<MyNavitaionItem>& leftItems,
                                            const std::vector<MyNavitaionItem>& rightItems,
                                            MyNavigationBar::Action action, const platform::native::Color& color,
                                            const std::optional<platform::native::Color>& titleColor,
                                            const std::optional<platform::native::Font>& titleFont);

 protected:
  void viewDidLoad() override;

 private:
  std::shared_ptr<MyNavigationBar> navigation_;
  bool automaticallyAdjustsScrollViewInsets_ = true;
};

}  // namespace kestrova::shell
