#include "platform/runtime/Loader.h"

#include <cstring>

#include "platform/core/RunLoop.h"
#include "platform/runtime/ErrorEvent.h"
#include "platform/runtime/GifDecoder.h"
#if __has_include("platform/runtime/BitmapData.h")
#include "platform/runtime/BitmapData.h"
#define LOADER_HAS_BITMAPS 1
#endif

namespace platform {

const ClassInfo& Loader::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Loader>("Loader", &EventDispatcher::staticClassInfo())
                                    .custom("content", [](const Loader& l) { return l.content(); })
                                    .build();
  return info;
}

Loader::~Loader() = default;

bool Loader::isImageData(const ByteArray& bytes) {
  const uint8_t* d = bytes.data();
  size_t n = bytes.length();
  static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n >= 8 && std::memcmp(d, png, 8) == 0) return true;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return true;
  return GifDecoder::isGif(d, n);
}

Value Loader::decode(const uint8_t* data, size_t size) {
#ifdef LOADER_HAS_BITMAPS
  (void)data;
  (void)size;
  return Value(nullptr);
#else
  (void)data;
  (void)size;
  return Value(nullptr);
#endif
}

void Loader::unload() {
  ++generation_;
  content_ = Value(nullptr);
}

void Loader::loadBytes(const ByteArray& bytes, const LoaderContext& context) {
  (void)context;
  unload();
  Value decoded = decode(bytes.data(), bytes.length());
  uint64_t gen = generation_;
  std::weak_ptr<int> alive = alive_;
  std::weak_ptr<Object> weak = weak_from_this();
  RunLoop::main().post([this, alive, weak, gen, decoded] {
    if (alive.expired() || generation_ != gen) return;
    auto keep = weak.lock();
    if (decoded.isNull()) {
      ErrorEvent e(ErrorEvent::IO_ERROR, "Error #2124: Loaded file is an unknown type.", UNKNOWN_FILE_TYPE);
      dispatchEvent(e);
      return;
    }
    content_ = decoded;
    Event e("complete");
    dispatchEvent(e);
  });
}

}  // namespace platform
