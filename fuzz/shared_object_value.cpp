// Stored values of the local store (the shared-object rows read back from
// disk, which a damaged or edited file can hold): decoded, and what decodes
// encodes to bytes that decode to the same encoding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime/SharedObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::SharedObject;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  platform::Value v;
  try {
    v = SharedObject::decode(bytes);
  } catch (const platform::SharedObjectError&) {
    return 0;
  }
  const std::string once = SharedObject::encode(v);
  if (SharedObject::encode(SharedObject::decode(once)) != once) __builtin_trap();
  return 0;
}
