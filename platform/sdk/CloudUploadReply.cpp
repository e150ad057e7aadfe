/*
 * Turns the bytes of an upload reply into a map Value and then picks the stored key from it,
 * giving nullopt for oversized, malformed or non-map input.
 */
#include "platform/sdk/CloudUploadReply.h"

namespace platform::sdk {

std::optional<platform::Value> CloudUploadReply::parse(std::string_view bytes) {
  if (bytes.size() > kMaxBytes) return std::nullopt;
  try {
    platform::Value v = platform::Value::fromJson(bytes);
    if (!v.isMap()) return std::nullopt;
    return v;
  } catch (const platform::JsonError&) {
    return std::nullopt;
  }
}

std::optional<std::string> CloudUploadReply::key(const platform::Value& reply) {
  platform::Value k = reply.get("key");
  if (!k.isString() || k.str().empty()) return std::nullopt;
  return k.str();
}

}  // namespace platform::sdk
