// Base64 of subtitle texts and other outside strings: decoding any text is
// safe, and encoding round-trips any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tarvine::Base64;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string decoded = Base64::decode(text);
  (void)Base64::decodeToByteArray(text);
  if (Base64::decode(Base64::encode(text)) != text) __builtin_trap();
  if (Base64::decode(Base64::encode(decoded)) != decoded) __builtin_trap();
  return 0;
}
