#include "platform/runtime/PNGCodec.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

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
  std::string err;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, onError, onWarning);
  png_infop info = png_create_info_struct(png);
  ReadState st{data, size, 0};
  BitmapDataRef bmp;
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;  // declared before setjmp: a longjmp skips later destructors
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw ImageDecodeError("PNG decoding failed: " + err);
  }
  png_set_read_fn(png, &st, readBytes);
  png_set_user_limits(png, BitmapData::kMaxSide, BitmapData::kMaxSide);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // Everything to 8-bit RGBA.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "unsupported PNG layout");
  pixels.resize(static_cast<size_t>(w) * h * 4);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * w * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  bmp = BitmapData::create(static_cast<int>(w), static_cast<int>(h), true, 0);
  uint8_t* base = bmp->data();
  int stride = bmp->stride();
  for (png_uint_32 y = 0; y < h; ++y) {
    uint32_t* dst = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * stride);
    const uint8_t* s = rows[y];
    for (png_uint_32 x = 0; x < w; ++x, s += 4)
      dst[x] = BitmapData::premultiply((uint32_t(s[3]) << 24) | (uint32_t(s[0]) << 16) |
                                       (uint32_t(s[1]) << 8) | s[2]);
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
