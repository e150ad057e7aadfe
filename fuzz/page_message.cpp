// Addresses a page in the web view over the stage navigates to: unescaped,
// the marked payload read as Base64 of a JSON object. Any text gives a
// message object or null, never a crash; a message text survives a round
// trip through the stage's own encoding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bridge/stage/WebViewBridge.h"
#include "engine/foundation/Base64.h"
#include "platform/runtime/ScriptName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string address = kestrova::app::WebViewBridge::unescape(text);
  const platform::Value message = kestrova::app::WebViewBridge::readMessage(address);
  if (!message.isNull() && !message.isMap()) __builtin_trap();
  if (message.isMap()) {
    std::string json;
    try {
      json = message.toJson();
    } catch (const std::exception&) {
      return 0;  // numbers JSON cannot carry
    }
    if (!kestrova::app::WebViewBridge::readMessage(tarvine::Base64::encode(json)).isMap()) __builtin_trap();
  }
  (void)platform::ScriptName::isIdentifierPath(address);
  return 0;
}
