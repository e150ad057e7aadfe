/*
 * Opens a context for each comment page, has the native side show the page with a single call, and
 * passes back-key status events on to the application object. The wrapper owns its context until
 * dispose() lets it go.
 */
#include "bridge/stage/CommentExtension.h"

#include "platform/extension/StatusEvent.h"
#include "platform/runtime/KeyboardEvent.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/core/MethodBind.h"

namespace kestrova::ane {

using platform::Value;

const platform::ClassInfo& CommentExtension::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<CommentExtension>("CommentExtension", &BaseExtension::staticClassInfo())
          .method("dispose", platform::bindMethod(&CommentExtension::dispose))
          .build();
  return info;
}

std::shared_ptr<CommentExtension> CommentExtension::create(const std::string& url, double x, double y, double width,
                                                           double height) {
  auto wrapper = std::make_shared<CommentExtension>(Passkey{});
  // Throws when the context did not open, so the caller gets an exception instead of a wrapper
  // without a page.
  platform::ExtensionContext& context = contextOf(wrapper->mExtensionContext);
  // Attached before the native call, so a status event raised while the page is being made already
  // finds its listener.
  context.addEventListener(platform::StatusEvent::STATUS,
                           platform::callable_mp(wrapper.get(), &CommentExtension::onStatusHandler));
  context.call("createCommentView", {Value(url), Value(x), Value(y), Value(width), Value(height)});
  return wrapper;
}

CommentExtension::CommentExtension(Passkey) { mExtensionContext = openContext(ContextType); }

void CommentExtension::dispose() {
  if (!mExtensionContext) return;
  mExtensionContext->dispose();
  // The empty pointer is what makes a second dispose() return early.
  mExtensionContext.reset();
}

void CommentExtension::onStatusHandler(platform::Event& event) {
  auto* status = dynamic_cast<platform::StatusEvent*>(&event);
  if (!status || status->code() != "4") return;
  if (status->level() != platform::KeyboardEvent::KEY_DOWN && status->level() != platform::KeyboardEvent::KEY_UP)
    return;
  platform::KeyboardEvent key(status->level(), true, platform::KeyboardEvent::BACK);
  platform::NativeApplication::nativeApplication()->dispatchEvent(key);
}

}  // namespace kestrova::ane
