#pragma once
// A screen: it owns one view, made on first use (loadView, then
// viewDidLoad), and goes through the appearance states Disappeared ->
// Appearing -> Appeared -> Disappearing -> Disappeared with
// viewWillAppear / viewDidAppear / viewWillDisappear / viewDidDisappear as
// its container (window or navigation controller) shows and hides it. A
// transition that would not change the state calls nothing.

#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/native/View.h"

namespace platform::native {

class NavigationController;
class ViewController;
using ViewControllerRef = std::shared_ptr<ViewController>;

enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

class ViewController : public platform::Object {
 public:
  ViewController() = default;
  ~ViewController() override;

  // The view, loaded on first use.
  ViewRef view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(ViewRef view) { view_ = std::move(view); }

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title) { title_ = title; }
  // The navigation controller whose stack holds this screen, or null.
  std::shared_ptr<NavigationController> navigationController() const { return navigation_.lock(); }
  Appearance appearance() const { return appearance_; }

  // The system is short of memory (MemoryWarning): a screen lets go of what it can make again.
  virtual void didReceiveMemoryWarning() {}

  // Containers drive the lifecycle with these.
  virtual void beginAppearanceTransition(bool appearing, bool animated);
  virtual void endAppearanceTransition();

 protected:
  // Makes the view: a clear view of the screen's bounds.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}

 private:
  friend class NavigationController;
  ViewRef view_;
  std::string title_;
  std::weak_ptr<NavigationController> navigation_;
  Appearance appearance_ = Appearance::Disappeared;
  bool transitionAnimated_ = false;
};

}  // namespace platform::native
