// The login record's archive (the secure store's item and the "Token.data"
// file left by earlier versions): decoding, then writing back what was read,
// which must decode to the same record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/account/KSVToken.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrova::shell::KSVToken;
  auto token = KSVToken::initWithCoder(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!token) return 0;
  auto again = KSVToken::initWithCoder(token->encodeWithCoder());
  if (!again || again->tokenId != token->tokenId || again->userId != token->userId ||
      again->nikename != token->nikename)
    __builtin_trap();
  return 0;
}
