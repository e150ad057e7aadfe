/*
 * Converts bytes to Base64 text and back, in groups of three bytes and four characters. The string
 * versions wrap the byte array ones, and both directions use the one character table, whose last
 * entry is the padding sign.
 */
#include "engine/foundation/Base64.h"

#include <stdexcept>

namespace tarvine {

namespace {

// Index of "=" in BASE64_CHARS, so the table lookup handles padding like any digit, in both
// directions.
constexpr int kPad = 64;

int digitOf(std::string_view data, size_t i) {
  if (i >= data.size()) return kPad;
  const std::string_view chars(Base64::BASE64_CHARS);
  const size_t at = chars.find(data[i]);
  return at == std::string_view::npos ? 0 : static_cast<int>(at);
}

}  // namespace

Base64::Base64() {
  throw std::logic_error("Base64 class is static container only");
}

std::string Base64::encode(std::string_view data) {
  platform::ByteArray bytes(data.data(), data.size());
  return encodeByteArray(bytes);
}

std::string Base64::encodeByteArray(platform::ByteArray& data) {
  std::string out;
  out.reserve((data.length() + 2) / 3 * 4);
  const uint8_t* p = data.data();
  const size_t n = data.length();
  for (size_t i = 0; i < n; i += 3) {
    const size_t got = std::min<size_t>(3, n - i);
    const int b0 = p[i];
    const int b1 = got > 1 ? p[i + 1] : 0;
    const int b2 = got > 2 ? p[i + 2] : 0;
    int d[4] = {b0 >> 2, ((b0 & 3) << 4) | (b1 >> 4), ((b1 & 15) << 2) | (b2 >> 6), b2 & 63};
    if (got == 1) d[2] = d[3] = kPad;
    if (got == 2) d[3] = kPad;
    for (int v : d) out += BASE64_CHARS[v];
  }
  data.setPosition(n);
  return out;
}

std::string Base64::decode(std::string_view data) {
  return decodeToByteArray(data)->toString();
}

std::shared_ptr<platform::ByteArray> Base64::decodeToByteArray(std::string_view data) {
  auto out = platform::ByteArray::create();
  for (size_t i = 0; i < data.size(); i += 4) {
    int d[4];
    for (size_t j = 0; j < 4; ++j) d[j] = digitOf(data, i + j);
    // "TWE=" gives digits 19, 22, 4 and 64: the first byte is 76 + 1 = 77, the second 96 + 1 = 97,
    // and the padding stops the third. The masks keep a misplaced 64 within a byte.
    const int bytes[3] = {((d[0] << 2) + ((d[1] & 0x30) >> 4)) & 0xFF,
                          (((d[1] & 0x0F) << 4) + ((d[2] & 0x3C) >> 2)) & 0xFF,
                          (((d[2] & 3) << 6) + d[3]) & 0xFF};
    for (int k = 0; k < 3; ++k) {
      if (d[k + 1] == kPad) break;
      out->writeByte(bytes[k]);
    }
  }
  out->setPosition(0);
  return out;
}

}  // namespace tarvine
