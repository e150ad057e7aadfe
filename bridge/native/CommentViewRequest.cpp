/*
 * Parses the arguments of a comment page call and, in a separate step, converts them to points for
 * the host.
 */
#include "bridge/native/CommentViewRequest.h"

#include "bridge/native/ANEUtil.h"
#include "bridge/native/NativeArgs.h"
#include "platform/core/RunLoop.h"

namespace kestrova::native {

std::optional<CommentViewRequest> CommentViewRequest::read(const char* contextName, uint32_t argc, FREObject argv[]) {
  CommentViewRequest request;
  // Reading stops at the first argument that does not fit, and the partly filled request is
  // discarded.
  if (!NativeArgs::text(argc, argv, 0, &request.url) || !NativeArgs::int32(argc, argv, 1, &request.x) ||
      !NativeArgs::int32(argc, argv, 2, &request.y) || !NativeArgs::uint32(argc, argv, 3, &request.width) ||
      !NativeArgs::uint32(argc, argv, 4, &request.height)) {
    platform::trace(std::string(contextName) +
                    " createCommentView: arguments are not a text and four whole numbers");
    return std::nullopt;
  }
  return request;
}

void CommentViewRequest::show(InteractiveHost& host, const platform::ObjectRef& parent) const {
  const int32_t screen = host.screenWidth();
  // The offset of 20 applies to y alone: on a screen 375 wide, y = 300 becomes 150 + 20 = 170,
  // while a height of 300 becomes 150.
  host.createCommentView(url, parent, ANEUtil::toPoints(x, screen), ANEUtil::toPoints(y, screen, 20),
                         ANEUtil::toPoints(width, screen), ANEUtil::toPoints(height, screen));
}

}  // namespace kestrova::native
