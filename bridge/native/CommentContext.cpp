/*
 * Passes the stage's comment page calls on to the interactive context's host. The native function
 * parses its arguments into a request, finds its object through the function data and lets the
 * request place the page; without a host, nothing is shown or removed.
 */
#include "bridge/native/CommentContext.h"

#include "bridge/native/CommentViewRequest.h"
#include "bridge/native/InteractiveContext.h"
#include "platform/core/RunLoop.h"

namespace kestrova::native {

namespace {

// The pointer was stored by setFunctions as a BaseContext, so this cast relies on BaseContext
// staying the sole base.
CommentContext& self(void* data) { return *static_cast<CommentContext*>(data); }

FREObject freCreateCommentView(FREContext, void* data, uint32_t argc, FREObject argv[]) {
  if (auto request = CommentViewRequest::read("CommentContext", argc, argv)) self(data).createCommentView(*request);
  return nullptr;
}

}  // namespace

CommentContext& CommentContext::sharedManager() {
  static CommentContext* instance = nullptr;
  if (!instance) instance = new CommentContext();  // lives as long as the process
  return *instance;
}

CommentContext::CommentContext() { setFunctions({{"createCommentView", freCreateCommentView}}); }

void CommentContext::createCommentView(const CommentViewRequest& request) {
  if (const auto& host = InteractiveContext::sharedManager().host()) request.show(*host, host->rootViewController());
}

void CommentContext::dispose() {
  platform::trace("CommentContext Dispose");
  if (const auto& host = InteractiveContext::sharedManager().host()) host->removeCommentView();
}

}  // namespace kestrova::native
