#pragma once
// Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks) of texts
// as UTF-8 bytes and of byte arrays.

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/ByteArray.h"

namespace tarvine {

class Base64 {
 public:
  static constexpr const char* BASE64_CHARS =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
  static constexpr const char* version = "1.0.0";

  // Static only: constructing throws std::logic_error.
  Base64();

  static std::string encode(std::string_view data);
  // All bytes of data; leaves its position at the end.
  static std::string encodeByteArray(platform::ByteArray& data);
  [[nodiscard]] static std::string decode(std::string_view data);
  // Decoded bytes at position 0. Characters outside the alphabet read as 0
  // and a missing tail of the last group as padding.
  [[nodiscard]] static std::shared_ptr<platform::ByteArray> decodeToByteArray(std::string_view data);
};

}  // namespace tarvine
