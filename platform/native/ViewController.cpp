/*
 * Loads a screen's view on demand and steps its appearance state, calling the matching hook at
 * each step. The begin call leaves the state and the animated flag that the end call reads, so an
 * end without a begin does nothing.
 */
#include "platform/native/ViewController.h"

#include "platform/native/Screen.h"

namespace platform::native {

ViewController::~ViewController() = default;

ViewRef ViewController::view() {
  if (!view_) {
    loadView();
    // An override of loadView() may leave view_ null; viewDidLoad() still finds a view.
    if (!view_) view_ = View::make(Screen::mainBounds());
    viewDidLoad();
  }
  return view_;
}

void ViewController::loadView() { view_ = View::make(Screen::mainBounds()); }

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  transitionAnimated_ = animated;
  if (appearing && (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing)) {
    appearance_ = Appearance::Appearing;
    // Loads the view now, so viewDidLoad() comes before the first viewWillAppear().
    view();
    viewWillAppear(animated);
  } else if (!appearing && (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing)) {
    appearance_ = Appearance::Disappearing;
    viewWillDisappear(animated);
  }
}

void ViewController::endAppearanceTransition() {
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(transitionAnimated_);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(transitionAnimated_);
  }
}

}  // namespace platform::native
