#pragma once
// Reading the stage's arguments in a native function. Each reader returns
// false, leaving *out untouched, when the argument is missing or cannot be
// converted; texts are copied at once (the runtime's bytes last only for the
// call).

#include <cstdint>
#include <string>

#include "platform/extension/NativeInterface.h"

namespace kestrova::native {

class NativeArgs {
 public:
  NativeArgs() = delete;

  static bool text(uint32_t argc, FREObject argv[], uint32_t index, std::string* out);
  static bool text(FREObject object, std::string* out);
  static bool int32(uint32_t argc, FREObject argv[], uint32_t index, int32_t* out);
  static bool uint32(uint32_t argc, FREObject argv[], uint32_t index, uint32_t* out);
};

}  // namespace kestrova::native
