#pragma once
// The reply of the cloud storage service to an upload, read from the bytes
// it sent: a JSON object (the stored object's "key" and "hash" on success,
// "error" on a refusal). Anything else, or a reply larger than kMaxBytes, is
// no reply at all.

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/core/Value.h"

namespace platform::sdk {

class CloudUploadReply {
 public:
  static constexpr size_t kMaxBytes = size_t{64} * 1024;

  CloudUploadReply() = delete;

  [[nodiscard]] static std::optional<platform::Value> parse(std::string_view bytes);
  // The stored object's key: a non-empty text member "key", or none.
  [[nodiscard]] static std::optional<std::string> key(const platform::Value& reply);
};

}  // namespace platform::sdk
