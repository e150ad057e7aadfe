#include "bridge/native/CommentContext.h"

#include "bridge/native/ANEUtil.h"
#include "bridge/native/InteractiveContext.h"
#include "bridge/native/NativeArgs.h"
#include "platform/core/RunLoop.h"

namespace kestrova::native {

namespace {

CommentContext& self(void* data) { return *static_cast<CommentContext*>(data); }

FREObject freCreateCommentView(FREContext, void* data, uint32_t argc, FREObject argv[]) {
  std::string url;
  int32_t x = 0, y = 0;
  uint32_t width = 0, height = 0;
  if (!NativeArgs::text(argc, argv, 0, &url) || !NativeArgs::int32(argc, argv, 1, &x) ||
      !NativeArgs::int32(argc, argv, 2, &y) || !NativeArgs::uint32(argc, argv, 3, &width) ||
      !NativeArgs::uint32(argc, argv, 4, &height)) {
    platform::trace("CommentContext createCommentView: arguments are not a text and four whole numbers");
    return nullptr;
  }
  self(data).createCommentView(url, x, y, width, height);
  return nullptr;
}

}  // namespace

CommentContext& CommentContext::sharedManager() {
  static CommentContext* instance = nullptr;
  if (!instance) instance = new CommentContext();  // lives as long as the process
  return *instance;
}

CommentContext::CommentContext() { setFunctions({{"createCommentView", freCreateCommentView}}); }

void CommentContext::createCommentView(const std::string& url, int32_t x, int32_t y, uint32_t width,
                                       uint32_t height) {
  const auto& host = InteractiveContext::sharedManager().host();
  if (!host) return;
  const int32_t screen = host->screenWidth();
  host->createCommentView(url, host->rootViewController(), ANEUtil::toPoints(x, screen),
                          ANEUtil::toPoints(y, screen, 20), ANEUtil::toPoints(width, screen),
                          ANEUtil::toPoints(height, screen));
}

void CommentContext::dispose() {
  platform::trace("CommentContext Dispose");
  if (const auto& host = InteractiveContext::sharedManager().host()) host->removeCommentView();
}

}  // namespace kestrova::native
