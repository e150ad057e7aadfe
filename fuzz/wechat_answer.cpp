// WeChat's sign-in answer URLs: any bytes as the URL, read against a fixed app id.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/account/WeChatAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string url(reinterpret_cast<const char*>(data), size);
  if (auto answer = kestrova::shell::WeChatAnswer::parse(url, "wx0123456789abcdef")) {
    if (answer->code.empty() || answer->state.empty()) __builtin_trap();
  }
  return 0;
}
