// Addresses the community pages navigate to: a "qor" page call split into
// its method, argument and callback. Any text gives no call or a call whose
// present parts are valid UTF-8 and whose callback is an identifier path,
// never a crash; the argument reads as an object whatever it holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime/ScriptName.h"
#include "shell/web/QorCall.h"
#include "shell/web/qorWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrova::shell::QorCall;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const std::string& url : {text, "qor://" + text}) {
    auto call = QorCall::parse(url);
    if (!call) continue;
    for (const auto& part : {call->method, call->argument, call->callback})
      if (part && !QorCall::isValidUtf8(*part)) __builtin_trap();
    if (call->callback && !platform::ScriptName::isIdentifierPath(*call->callback)) __builtin_trap();
    if (!kestrova::shell::qorWindow::argumentObject(call->argument).isMap()) __builtin_trap();
  }
  return 0;
}
