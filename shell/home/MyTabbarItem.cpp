/*
 * The lift alone decides: inside the bounds with a tap count of 1 or 2, it reaches the action; a
 * third quick tap does nothing.
 */
#include "shell/home/MyTabbarItem.h"

namespace kestrova::shell {

void MyTabbarItem::touchesBegan(const platform::native::Touch&) {}
void MyTabbarItem::touchesMoved(const platform::native::Touch&) {}
void MyTabbarItem::touchesCancelled(const platform::native::Touch&) {}

void MyTabbarItem::touchesEnded(const platform::native::Touch& touch) {
  if (!bounds().contains(convertFromWindow(touch.location)) || touch.tapCount < 1 || touch.tapCount > 2) return;
  if (action_) action_(*this, touch.tapCount);
}

}  // namespace kestrova::shell
