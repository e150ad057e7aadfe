// URLs from films, configurations and redirect replies, reduced to the
// origin that decides where a login header may go: any text either names an
// http(s) origin or none, and an origin is always equal to itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime/UrlOrigin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto origin = platform::UrlOrigin::of(text);
  if (origin) {
    if (origin->scheme() != "http" && origin->scheme() != "https") __builtin_trap();
    if (origin->port() <= 0 || origin->port() > 65535 || origin->host().empty()) __builtin_trap();
  }
  if (platform::UrlOrigin::same(text, text) != origin.has_value()) __builtin_trap();
  return 0;
}
