#include "platform/runtime/JPEGCodec.h"

#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <string>

namespace platform {

namespace {
struct Handle {
  tjhandle h;
  explicit Handle(tjhandle x) : h(x) {}
  ~Handle() {
    if (h) tjDestroy(h);
  }
};
}  // namespace

bool JPEGCodec::isJPEG(const uint8_t* data, size_t size) {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

ByteArrayRef JPEGCodec::encode(const BitmapData& bmp, int quality) {
  int w = bmp.width(), h = bmp.height();
  // Premultiplied pixels are the colours over black, so the stored bytes
  // (B, G, R, A in memory order on this little-endian layout) are read as
  // BGRX as they are: no copy.
  static_assert(std::endian::native == std::endian::little, "pixels are read as BGRX bytes");
  Handle enc(tjInitCompress());
  unsigned char* jpeg = nullptr;
  unsigned long jpegSize = 0;
  int q = std::clamp(quality, 1, 100);
  if (tjCompress2(enc.h, bmp.data(), w, bmp.stride(), h, TJPF_BGRX, &jpeg, &jpegSize, TJSAMP_420, q,
                  TJFLAG_ACCURATEDCT) != 0) {
    std::string msg = tjGetErrorStr2(enc.h);
    if (jpeg) tjFree(jpeg);
    throw std::runtime_error("JPEG encoding failed: " + msg);
  }
  auto out = std::make_shared<ByteArray>(jpeg, jpegSize);
  tjFree(jpeg);
  return out;
}

BitmapDataRef JPEGCodec::decode(const uint8_t* data, size_t size) {
  if (!isJPEG(data, size)) throw ImageDecodeError("not a JPEG image");
  Handle dec(tjInitDecompress());
  int w = 0, h = 0, subsamp = 0, colorspace = 0;
  if (tjDecompressHeader3(dec.h, data, static_cast<unsigned long>(size), &w, &h, &subsamp, &colorspace) != 0)
    throw ImageDecodeError(std::string("JPEG decoding failed: ") + tjGetErrorStr2(dec.h));
  if (w <= 0 || h <= 0 || w > BitmapData::kMaxSide || h > BitmapData::kMaxSide)
    throw ImageDecodeError("JPEG image too large");
  auto bmp = BitmapData::create(w, h, false, 0xFF000000);
  // BGRA with alpha 255 is exactly the bitmap's premultiplied layout.
  if (tjDecompress2(dec.h, data, static_cast<unsigned long>(size), bmp->data(), w, bmp->stride(), h,
                    TJPF_BGRA, TJFLAG_ACCURATEDCT) != 0) {
    if (tjGetErrorCode(dec.h) == TJERR_FATAL)
      throw ImageDecodeError(std::string("JPEG decoding failed: ") + tjGetErrorStr2(dec.h));
  }
  // TJPF_BGRA leaves the fourth byte 0xFF; make sure.
  uint8_t* base = bmp->data();
  for (int y = 0; y < h; ++y) {
    uint32_t* r = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * bmp->stride());
    for (int x = 0; x < w; ++x) r[x] |= 0xFF000000u;
  }
  bmp->markDirty();
  return bmp;
}

}  // namespace platform
