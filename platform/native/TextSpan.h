#pragma once
// A run of a text drawn in a colour of its own (an attributed text's
// foreground), underlined when asked (an input method's composition): a range of the UTF-8 text in bytes, which should
// start and end on character boundaries.

#include <cstddef>

#include "platform/native/Color.h"

namespace platform::native {

struct TextSpan {
  size_t byteStart = 0;
  size_t byteLength = 0;
  Color color;
  bool underline = false;
};

}  // namespace platform::native
