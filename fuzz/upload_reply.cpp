// The cloud storage service's reply to an upload: read, then its key; what
// was read, written back as JSON, must read again to the same key.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/sdk/CloudUploadReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::sdk::CloudUploadReply;
  auto reply = CloudUploadReply::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  auto key = CloudUploadReply::key(*reply);
  std::string text;
  try {
    text = reply->toJson();
  } catch (const platform::JsonError&) {
    return 0;  // numbers JSON cannot write
  }
  if (text.size() > CloudUploadReply::kMaxBytes) return 0;
  auto again = CloudUploadReply::parse(text);
  if (!again || CloudUploadReply::key(*again) != key) __builtin_trap();
  return 0;
}
