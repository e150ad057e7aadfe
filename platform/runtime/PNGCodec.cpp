#include "platform/runtime/PNGCodec.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/runtime/ImageBudget.h"

namespace platform {

namespace {
struct ReadState {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void readBytes(png_structp png, png_bytep out, png_size_t len) {
  auto* st = static_cast<ReadState*>(png_get_io_ptr(png));
  if (st->pos + len > st->size) png_error(png, "unexpected end of PNG data");
  std::memcpy(out, st->data + st->pos, len);
  st->pos += len;
}

void writeBytes(png_structp png, png_bytep in, png_size_t len) {
  auto* out = static_cast<ByteArray*>(png_get_io_ptr(png));
  out->writeRaw(in, len);
}
void flushNothing(png_structp) {}

void onError(png_structp png, png_const_charp msg) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  if (text) *text = msg;
  png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

// Largest ancillary chunk libpng may hold, and how many it may keep.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
constexpr png_uint_32 kMaxCachedChunks = 128;
// Deflate writes at most 258 bytes for 2 bits of input.
constexpr uint64_t kMaxInflateRatio = 1032;
// Text, colour profiles, suggested palettes and Exif: never read here.
const png_byte kUnusedChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf";
constexpr int kUnusedChunkCount = 6;

uint32_t readBigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

std::string chunkName(const uint8_t* type) {
  std::string name;
  for (int i = 0; i < 4; ++i) name += std::isalpha(type[i]) ? static_cast<char>(type[i]) : '?';
  return name;
}

// Walks the chunk headers before libpng reads anything and returns the bytes
// of image data present. A length over 2^31 - 1, or a chunk before the image
// data that runs past the bytes present, is refused at once: nothing could
// complete the image. A chunk cut at or after the image data ends the walk,
// since the rows may all be there.
uint64_t scanChunks(const uint8_t* data, size_t size) {
  uint64_t imageDataBytes = 0;
  bool seenImageData = false;
  for (size_t pos = 8; size - pos >= 8;) {
    uint32_t length = readBigEndian32(data + pos);
    const uint8_t* type = data + pos + 4;
    if (length > PNG_UINT_31_MAX) throw ImageDecodeError("PNG decoding failed: chunk length out of range");
    size_t present = size - pos - 8;
    if (std::memcmp(type, "IDAT", 4) == 0) {
      seenImageData = true;
      imageDataBytes += std::min<size_t>(length, present);
    }
    if (uint64_t(length) + 4 > present) {
      if (seenImageData) break;
      throw ImageDecodeError("PNG decoding failed: chunk " + chunkName(type) + " declares " + std::to_string(length) +
                             " bytes, " + std::to_string(present) + " present");
    }
    if (std::memcmp(type, "IEND", 4) == 0) break;
    pos += 12 + size_t(length);
  }
  return imageDataBytes;
}

// One libpng read. The steps below call setjmp and keep no object with a
// destructor in their own frames, so a longjmp out of libpng skips nothing;
// each returns false when libpng reported an error (the text is in `error`).
struct PngRead {
  ReadState src;
  std::string error;
  png_structp png = nullptr;
  png_infop info = nullptr;
  int passes = 1;
  PngRead(const uint8_t* data, size_t size) : src{data, size, 0} {}
  PngRead(const PngRead&) = delete;
  PngRead& operator=(const PngRead&) = delete;
  ~PngRead() {
    if (png) png_destroy_read_struct(&png, &info, nullptr);
  }
};

bool readInfo(PngRead& r) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_info(r.png, r.info);
  return true;
}

// Everything to 8-bit RGBA.
bool setRgbaOutput(PngRead& r) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_expand(r.png);
  png_set_strip_16(r.png);
  png_set_gray_to_rgb(r.png);
  png_set_add_alpha(r.png, 0xff, PNG_FILLER_AFTER);
  r.passes = png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  return true;
}

bool readRows(PngRead& r, uint8_t* base, size_t stride, png_uint_32 height) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  for (int pass = 0; pass < r.passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(r.png, base + y * stride, nullptr);
  return true;
}

bool readEnd(PngRead& r) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_end(r.png, nullptr);
  return true;
}

// Whether libpng had stored every row of the last pass when it stopped: it
// counts a row once stored, before it checks what follows the image data.
bool rowsDone(const PngRead& r, png_uint_32 height, bool interlaced) {
  return interlaced ? png_get_current_pass_number(r.png) >= 7 : png_get_current_row_number(r.png) >= height;
}
}  // namespace

bool PNGCodec::isPNG(const uint8_t* data, size_t size) {
  return size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

ByteArrayRef PNGCodec::encode(const BitmapData& bmp) {
  int w = bmp.width(), h = bmp.height();
  bool alpha = bmp.transparent();
  auto out = ByteArray::create();
  std::string err;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, onError, onWarning);
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> line(static_cast<size_t>(w) * 4);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("PNG encoding failed: " + err);
  }
  png_set_write_fn(png, out.get(), writeBytes, flushNothing);
  png_set_IHDR(png, info, w, h, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  const uint8_t* base = bmp.data();
  int stride = bmp.stride();
  for (int y = 0; y < h; ++y) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * stride);
    uint8_t* o = line.data();
    for (int x = 0; x < w; ++x) {
      uint32_t p = BitmapData::unmultiply(src[x]);
      *o++ = static_cast<uint8_t>(p >> 16);
      *o++ = static_cast<uint8_t>(p >> 8);
      *o++ = static_cast<uint8_t>(p);
      if (alpha) *o++ = static_cast<uint8_t>(p >> 24);
    }
    png_write_row(png, line.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  out->setPosition(0);
  return out;
}

BitmapDataRef PNGCodec::decode(const uint8_t* data, size_t size) {
  if (!isPNG(data, size)) throw ImageDecodeError("not a PNG image");
  const uint64_t imageDataBytes = scanChunks(data, size);
  PngRead r(data, size);
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r.error, onError, onWarning);
  if (r.png) r.info = png_create_info_struct(r.png);
  if (!r.info) throw ImageDecodeError("PNG decoding failed: out of memory");
  png_set_read_fn(r.png, &r.src, readBytes);
  png_set_user_limits(r.png, BitmapData::kMaxSide, BitmapData::kMaxSide);
  png_set_chunk_malloc_max(r.png, kMaxChunkBytes);
  png_set_chunk_cache_max(r.png, kMaxCachedChunks);
  // Some encoders declare a smaller deflate window than their data uses;
  // inflate with the largest window, as libpng's own tools do.
  png_set_option(r.png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
  // Chunks never used here are skipped unread rather than held.
  png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks, kUnusedChunkCount);

  if (!readInfo(r)) throw ImageDecodeError("PNG decoding failed: " + r.error);
  png_uint_32 w = png_get_image_width(r.png, r.info), h = png_get_image_height(r.png, r.info);
  ImageBudget::check("PNG", w, h);
  // Deflate turns a byte into at most kMaxInflateRatio bytes, so the image
  // data present bounds the pixels it can hold.
  uint64_t pixelBytes = uint64_t(w) * h * png_get_channels(r.png, r.info) * png_get_bit_depth(r.png, r.info) / 8;
  if (pixelBytes > imageDataBytes * kMaxInflateRatio + kMaxInflateRatio)
    throw ImageDecodeError("PNG decoding failed: " + std::to_string(imageDataBytes) + " bytes of image data cannot hold " +
                           std::to_string(w) + " x " + std::to_string(h) + " pixels");
  bool interlaced = png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE;
  if (!setRgbaOutput(r)) throw ImageDecodeError("PNG decoding failed: " + r.error);
  if (png_get_rowbytes(r.png, r.info) != static_cast<size_t>(w) * 4)
    throw ImageDecodeError("PNG decoding failed: unsupported PNG layout");

  // Rows are read straight into the bitmap as RGBA bytes, then converted in place.
  auto bmp = BitmapData::create(static_cast<int>(w), static_cast<int>(h), true, 0);
  uint8_t* base = bmp->data();
  size_t stride = static_cast<size_t>(bmp->stride());
  bool complete = readRows(r, base, stride, h);
  if (!complete && !rowsDone(r, h, interlaced)) throw ImageDecodeError("PNG decoding failed: " + r.error);
  if (complete) complete = readEnd(r);
  if (!complete) trace("PNG: damaged data after the last row ignored (" + r.error + ")");
  for (png_uint_32 y = 0; y < h; ++y) {
    uint8_t* row = base + y * stride;
    for (png_uint_32 x = 0; x < w; ++x) {
      uint8_t* s = row + static_cast<size_t>(x) * 4;
      uint32_t argb = (uint32_t(s[3]) << 24) | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
      reinterpret_cast<uint32_t*>(row)[x] = BitmapData::premultiply(argb);
    }
  }
  bmp->markDirty();
  return bmp;
}

void PNGCodec::writeFile(const BitmapData& bmp, const std::string& path) {
  auto bytes = encode(bmp);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write " + path);
  f.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->length()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

BitmapDataRef PNGCodec::readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw ImageDecodeError("cannot read " + path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return decode(bytes.data(), bytes.size());
}

}  // namespace platform
