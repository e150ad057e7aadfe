#pragma once
// An image view that takes touches and reports a finger lifted inside it
// (any tap count) to its one action: the shell's pictures that work as
// buttons without a button's highlight.

#include "platform/core/Callable.h"
#include "platform/native/ImageView.h"

namespace kestrova::shell {

class TapImageView : public platform::native::ImageView {
 public:
  using Action = platform::Callable<void()>;

  explicit TapImageView(platform::native::Rect frame, platform::native::ImageRef image = nullptr);

  void setAction(Action action) { action_ = std::move(action); }

  void touchesBegan(const platform::native::Touch& touch) override;
  void touchesMoved(const platform::native::Touch& touch) override;
  void touchesEnded(const platform::native::Touch& touch) override;
  void touchesCancelled(const platform::native::Touch& touch) override;

 private:
  Action action_;
};

}  // namespace kestrova::shell
