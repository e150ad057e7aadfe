/*
 * Recognises image bytes by signature, decodes them to a bitmap and reports the outcome through
 * events. loadBytes clears the old state, decodes during the call, then posts a callback carrying
 * the bitmap and a generation ticket; the callback stores the content and dispatches only if that
 * ticket is still current.
 */
#include "platform/runtime/Loader.h"

#include <cstring>

#include "platform/core/RunLoop.h"
#include "platform/runtime/ErrorEvent.h"
#include "platform/runtime/GifDecoder.h"
#include "platform/runtime/JPEGCodec.h"
#include "platform/runtime/PNGCodec.h"

namespace platform {

const ClassInfo& Loader::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Loader>("Loader", &EventDispatcher::staticClassInfo()).build();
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

// Exceptions derived from std::exception end up as null, so callers test the pointer. GIF is the
// fallback, tried without a signature check here.
BitmapDataRef Loader::decode(const uint8_t* data, size_t size) {
  try {
    if (PNGCodec::isPNG(data, size)) return PNGCodec::decode(data, size);
    if (JPEGCodec::isJPEG(data, size)) return JPEGCodec::decode(data, size);
    return GifDecoder::decodeBitmap(data, size);
  } catch (const std::exception&) {
    // damaged image data: reported as an unknown type below
  }
  return nullptr;
}

void Loader::unload() {
  generation_.drop();
  content_.reset();
}

void Loader::loadBytes(const ByteArray& bytes, const LoaderContext& context) {
  (void)context;
  // Must come before the ticket is taken; in the other order this load's own result would be
  // stale.
  unload();
  BitmapDataRef decoded = decode(bytes.data(), bytes.length());
  const Generation::Ticket ticket = generation_.take();
  // Dropped with the loader; a later load or unload makes it stale.
  RunLoop::main().post(callable_fn<void()>(this, [this, ticket, decoded] {
    if (!generation_.isCurrent(ticket)) return;
    if (!decoded) {
      ErrorEvent e(ErrorEvent::IO_ERROR, "Error #2124: Loaded file is an unknown type.", UNKNOWN_FILE_TYPE);
      dispatchEvent(e);
      return;
    }
    // Set before dispatching, so that a "complete" listener can read content().
    content_ = decoded;
    Event e("complete");
    dispatchEvent(e);
  }));
}

}  // namespace platform
