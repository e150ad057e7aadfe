// JSON text into Value (every server reply, record block and atlas
// description): decoding, then what the engine does with what it got:
// encode, clone, print.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::Value;
  Value v;
  try {
    v = Value::fromJson(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const platform::JsonError&) {
    return 0;
  }
  Value copy = v.deepClone();
  (void)copy.toString();
  (void)v.toNumber();
  // Numbers beyond a double decode as Infinity, which encoding refuses.
  std::string text;
  try {
    text = v.toJson();
  } catch (const platform::JsonError&) {
    return 0;
  }
  // Encoded text decodes and encodes to itself.
  if (Value::fromJson(text).toJson() != text) __builtin_trap();
  (void)copy.toJson(true);
  return 0;
}
