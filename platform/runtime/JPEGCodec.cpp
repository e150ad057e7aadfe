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

// The marker of the first frame header (0xC0..0xCF but DHT, JPG and DAC), or
// 0 when none comes before the scan data. Bytes between segments that are no
// marker are skipped, as libjpeg skips them.
int frameMarker(const uint8_t* data, size_t size) {
  size_t pos = 2;
  while (pos + 1 < size) {
    if (data[pos] != 0xFF || data[pos + 1] == 0xFF) {  // stray byte or fill byte
      ++pos;
      continue;
    }
    uint8_t marker = data[pos + 1];
    pos += 2;
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) return marker;
    if (marker == 0xDA || marker == 0xD9 || pos + 2 > size) return 0;
    pos += (size_t(data[pos]) << 8) | data[pos + 1];
  }
  return 0;
}

// The fewest bytes a complete image of this size takes. A sequential Huffman
// frame spends at least 2 bits (a DC code and an end-of-block code) on each
// 8 x 8 block of its full-resolution component; other frame kinds can code
// empty blocks in almost nothing, so only the pixel budget bounds them.
uint64_t minimumBytes(const uint8_t* data, size_t size, int w, int h) {
  int marker = frameMarker(data, size);
  if (marker != 0xC0 && marker != 0xC1) return 0;
  uint64_t blocks = uint64_t((w + 7) / 8) * uint64_t((h + 7) / 8);
  return blocks / 4;
}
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
  int w = 0, h = 0, subsamp = 0, colorspace = -1;
  if (tjDecompressHeader3(dec.h, data, static_cast<unsigned long>(size), &w, &h, &subsamp, &colorspace) != 0) {
    // The header step also fails for warnings (stray bytes before a marker)
    // and for chroma sampling it has no name for (4:1:0); the image decodes
    // in both cases once its size and colour space are known.
    bool warning = tjGetErrorCode(dec.h) == TJERR_WARNING;
    bool unnamedSampling = subsamp < 0;
    if (w <= 0 || h <= 0 || colorspace < 0 || !(warning || unnamedSampling))
      throw ImageDecodeError(std::string("JPEG decoding failed: ") + tjGetErrorStr2(dec.h));
  }
  ImageBudget::check("JPEG", w, h);
  uint64_t minimum = minimumBytes(data, size, w, h);
  if (size < minimum)
    throw ImageDecodeError("JPEG decoding failed: " + std::to_string(size) + " bytes cannot hold " + std::to_string(w) +
                           " x " + std::to_string(h) + " pixels");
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
