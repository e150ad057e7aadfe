#pragma once
// What one fetch of a raw asset produced: bytes, a decoded bitmap, or the
// object a factory asset made; all empty when the fetch failed.

#include <functional>

#include "platform/core/ByteArray.h"
#include "platform/core/Value.h"
#include "platform/runtime/BitmapData.h"

namespace tarvine {

struct RawAsset {
  platform::ByteArrayRef bytes;
  platform::BitmapDataRef bitmap;
  platform::Value object;
  // For a file fetched over the network: writes it to the persistent cache.
  // Called once the asset has been made from it, so a file that cannot be
  // used is never served from the cache.
  std::function<void()> commit;

  bool empty() const { return !bytes && !bitmap && object.isNullish(); }
};

}  // namespace tarvine
