#pragma once
// The comment page's login prompt: a white view with one button of the
// system type, its frame the given button frame centred in the prompt, its
// normal and highlighted images the named bundle images drawn as they are
// (a name without a picture gives none); a tap calls the given action.
// getFrame sets the prompt's frame; removeHelfView takes the button out and
// forgets it.

#include <memory>
#include <string>

#include "platform/native/Button.h"
#include "platform/native/Control.h"
#include "platform/native/View.h"

namespace kestrova::shell {

class KSVHelfScreenCommentsNoToken : public platform::native::View {
 public:
  static std::shared_ptr<KSVHelfScreenCommentsNoToken> initWithFrame(platform::native::Rect frame,
                                                                     platform::native::Rect buttonFrame,
                                                                     const std::string& normalImage,
                                                                     const std::string& highlightImage,
                                                                     platform::native::Control::Action action);

  std::shared_ptr<platform::native::Button> button;

  void getFrame(int x, int y, int width, int height);
  void removeHelfView();
};

}  // namespace kestrova::shell
