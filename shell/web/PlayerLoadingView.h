#pragma once
// What covers the player while its video loads: a dark cover with a
// turning ring (two image views, indexes 2 and 3), a label under it
// (index 4, "正在加载中..." until an error replaces it with that error's
// message) and a back button in its top left corner (index 5). Indexes 0
// and 1 are the cover and the message panel. Once the ring stops without
// an error, the view hides; an error keeps it shown.

#include <memory>
#include <string>

#include "platform/native/Button.h"
#include "platform/native/ImageView.h"
#include "platform/native/Label.h"
#include "platform/native/View.h"

namespace kestrova::shell {

class PlayerLoadingView : public platform::native::View {
 public:
  static constexpr const char* kLoadingText = "正在加载中...";

  static std::shared_ptr<PlayerLoadingView> make();

  void fitTo(const platform::native::Rect& rect);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  void showError(int code);
  int errorCode() const { return errorCode_; }
  // The message shown for an error code of the player.
  static std::string messageFor(int code);

  std::shared_ptr<platform::native::Label> label() const;
  std::shared_ptr<platform::native::Button> backButton() const;

 private:
  void build();
  bool animating_ = false;
  int errorCode_ = 0;
};

}  // namespace kestrova::shell
