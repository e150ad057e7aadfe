/*
 * Checks a header byte by byte: "X-A" passes as a name, "X A" and "X:A" fail, an empty value
 * passes.
 */
#include "platform/runtime/URLRequestHeader.h"

#include <cstring>

namespace platform {

bool URLRequestHeader::isValid() const {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (c <= 32 || c >= 127 || std::strchr("()<>@,;:\\\"/[]?={}", c)) return false;
  }
  for (char c : value) {
    if (c == '\r' || c == '\n' || c == '\0') return false;
  }
  return true;
}

}  // namespace platform
