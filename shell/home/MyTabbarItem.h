#pragma once
// One item of the tab bar: a view that reports each finger lifted inside
// it with the number of taps made in a row (1 for a single tap, 2 for the
// second tap of a double tap), so the first tap of a double tap is a single
// tap as well. A touch that ends outside or is cancelled reports nothing.

#include "platform/core/Callable.h"
#include "platform/native/View.h"

namespace kestrova::shell {

class MyTabbarItem : public platform::native::View {
 public:
  using TapAction = platform::Callable<void(MyTabbarItem&, int)>;

  explicit MyTabbarItem(platform::native::Rect frame) : View(frame) {}

  void setTapAction(TapAction action) { action_ = std::move(action); }

  void touchesBegan(const platform::native::Touch& touch) override;
  void touchesMoved(const platform::native::Touch& touch) override;
  void touchesEnded(const platform::native::Touch& touch) override;
  void touchesCancelled(const platform::native::Touch& touch) override;

 private:
  TapAction action_;
};

}  // namespace kestrova::shell
