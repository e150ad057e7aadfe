#pragma once
// A stage's "createCommentView" call, read once for every context that offers
// it: the page's address and its rectangle in whole stage pixels (x, y
// signed; width, height unsigned). read() answers none, and reports it under
// the context's name, when the arguments are not a text and four whole
// numbers. show() turns the rectangle into whole points (ANEUtil's factor, 20
// points added to y after the scaling, each truncated) and has the host show
// the page over parent.

#include <cstdint>
#include <optional>
#include <string>

#include "bridge/native/InteractiveHost.h"
#include "platform/extension/NativeInterface.h"

namespace kestrova::native {

struct CommentViewRequest {
  std::string url;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;

  [[nodiscard]] static std::optional<CommentViewRequest> read(const char* contextName, uint32_t argc,
                                                              FREObject argv[]);
  void show(InteractiveHost& host, const platform::ObjectRef& parent) const;
};

}  // namespace kestrova::native
