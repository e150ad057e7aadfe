#pragma once
// The stage's wrapper of the "comment" context, one per showing: create()
// opens a context and asks the native side to lay the comment page at url
// over the stage in the given rectangle (stage pixels; whole numbers, sizes
// not negative); dispose() disposes the context, which removes the page.
// Disposing twice is harmless. A status event "keyDown" or "keyUp" with code
// "4" (the device's back key) is handed to the application object as a
// KeyboardEvent of that type with the back key's code.

#include <memory>
#include <string>

#include "app/shell/ICommentView.h"
#include "bridge/stage/BaseExtension.h"

namespace kestrova::ane {

class CommentExtension : public BaseExtension, public app::ICommentView {
  PLATFORM_OBJECT(CommentExtension)
  struct Passkey {};

 public:
  static constexpr const char* ContextType = "comment";

  static std::shared_ptr<CommentExtension> create(const std::string& url, double x, double y, double width,
                                                  double height);
  explicit CommentExtension(Passkey);

  void dispose() override;

 protected:
  void onStatusHandler(platform::Event& event);

 private:
  std::shared_ptr<platform::ExtensionContext> mExtensionContext;
};

}  // namespace kestrova::ane
