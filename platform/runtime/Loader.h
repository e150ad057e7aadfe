#pragma once
// Decodes image bytes (PNG, JPEG, GIF) into a bitmap. loadBytes never
// reports inside the call: "complete" (content() holds the BitmapData) or
// "ioError" (#2124, bytes that are no image or do not decode) follows on the
// run loop, once. A loader is held by shared_ptr: the result is posted bound
// to it and dropped if the loader is gone.

#include <memory>

#include "platform/core/ByteArray.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Generation.h"
#include "platform/runtime/BitmapData.h"

namespace platform {

struct LoaderContext {
  bool checkPolicyFile = false;
  const char* imageDecodingPolicy = "onLoad";
};

class Loader : public EventDispatcher {
  PLATFORM_OBJECT(Loader)
 public:
  static constexpr int UNKNOWN_FILE_TYPE = 2124;

  Loader() = default;
  ~Loader() override;

  // The bytes are copied; the caller may clear them at once.
  void loadBytes(const ByteArray& bytes, const LoaderContext& context = {});
  // Forgets the content and any pending result.
  void unload();
  // The decoded bitmap, or null.
  const BitmapDataRef& content() const { return content_; }

  // Whether the bytes start with a PNG, JPEG or GIF signature.
  [[nodiscard]] static bool isImageData(const ByteArray& bytes);
  // Decodes at once; null when the bytes are no image or do not decode.
  [[nodiscard]] static BitmapDataRef decode(const uint8_t* data, size_t size);

 private:
  BitmapDataRef content_;
  Generation generation_;
};

}  // namespace platform
