// PNG decoding of files real encoders write and damaged or hostile ones:
// every file is written here with libpng and zlib, then edited chunk by chunk.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/runtime/ImageBudget.h"
#include "platform/runtime/Loader.h"
#include "platform/runtime/PNGCodec.h"

using namespace platform;

namespace {

using Bytes = std::vector<uint8_t>;

struct PngSource {
  int width = 1;
  int height = 1;
  int colorType = PNG_COLOR_TYPE_RGBA;
  int bitDepth = 8;
  bool interlaced = false;
  Bytes rows;  // height rows packed as libpng takes them
  std::vector<png_color> palette;
  Bytes paletteAlpha;
  std::optional<png_color_16> transparentGrey;
  std::string textAfterImage;  // a tEXt chunk after the image data when set
  int compression = 9;
  size_t chunkBytes = 8192;  // image data per chunk
};

void appendBytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

Bytes writePng(const PngSource& s) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_infop endInfo = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng could not write the fixture";
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, appendBytes, nullptr);
  png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // No filters: equal rows stay equal bytes, so deflate matches a whole row back.
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_compression_level(png, s.compression);
  png_set_compression_buffer_size(png, s.chunkBytes);
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  if (!s.paletteAlpha.empty())
    png_set_tRNS(png, info, s.paletteAlpha.data(), static_cast<int>(s.paletteAlpha.size()), nullptr);
  if (s.transparentGrey) png_set_tRNS(png, info, nullptr, 0, &*s.transparentGrey);
  png_write_info(png, info);
  size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<png_bytep> rows(static_cast<size_t>(s.height));
  for (int y = 0; y < s.height; ++y) rows[y] = const_cast<png_bytep>(s.rows.data() + y * rowBytes);
  png_write_image(png, rows.data());
  png_text text{};
  std::string key = "Comment";
  if (!s.textAfterImage.empty()) {
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = key.data();
    text.text = const_cast<char*>(s.textAfterImage.c_str());
    png_set_text(png, endInfo, &text, 1);
  }
  png_write_end(png, endInfo);
  png_destroy_info_struct(png, &endInfo);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Bytes with no repeat closer than `period` bytes apart.
Bytes noise(size_t n, uint32_t seed) {
  Bytes out(n);
  for (auto& b : out) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return out;
}

// `height` copies of one row of noise: deflate codes every row after the
// first as one match a row back.
Bytes repeatedRows(size_t rowBytes, int height, uint32_t seed) {
  Bytes row = noise(rowBytes, seed), out;
  for (int y = 0; y < height; ++y) out.insert(out.end(), row.begin(), row.end());
  return out;
}

struct Chunk {
  std::string type;
  Bytes data;
};

uint32_t bigEndian32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

void putBigEndian32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

std::vector<Chunk> chunksOf(const Bytes& png) {
  std::vector<Chunk> chunks;
  for (size_t pos = 8; pos + 12 <= png.size();) {
    uint32_t n = bigEndian32(&png[pos]);
    chunks.push_back({std::string(png.begin() + pos + 4, png.begin() + pos + 8),
                      Bytes(png.begin() + pos + 8, png.begin() + pos + 8 + n)});
    pos += 12 + n;
  }
  return chunks;
}

const Bytes kSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// A chunk with its CRC; `declared` overrides the length field.
void appendChunk(Bytes& out, const Chunk& c, std::optional<uint32_t> declared = std::nullopt) {
  putBigEndian32(out, declared.value_or(static_cast<uint32_t>(c.data.size())));
  size_t start = out.size();
  out.insert(out.end(), c.type.begin(), c.type.end());
  out.insert(out.end(), c.data.begin(), c.data.end());
  putBigEndian32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

Bytes fileOf(const std::vector<Chunk>& chunks) {
  Bytes out = kSignature;
  for (const auto& c : chunks) appendChunk(out, c);
  return out;
}

Chunk header(uint32_t w, uint32_t h, int bitDepth, int colorType) {
  Bytes d;
  putBigEndian32(d, w);
  putBigEndian32(d, h);
  d.insert(d.end(), {static_cast<uint8_t>(bitDepth), static_cast<uint8_t>(colorType), 0, 0, 0});
  return {"IHDR", d};
}

Chunk imageData(const Bytes& raw) {
  uLongf n = compressBound(static_cast<uLong>(raw.size()));
  Bytes z(n);
  EXPECT_EQ(compress2(z.data(), &n, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  z.resize(n);
  return {"IDAT", z};
}

// All image data of a file, as one zlib stream.
Bytes imageStream(const Bytes& png) {
  Bytes z;
  for (const auto& c : chunksOf(png))
    if (c.type == "IDAT") z.insert(z.end(), c.data.begin(), c.data.end());
  return z;
}

// Rewrites the zlib header to declare a 2^(8 + cinfo)-byte window.
Bytes declareWindow(const Bytes& png, int cinfo) {
  auto chunks = chunksOf(png);
  for (auto& c : chunks) {
    if (c.type != "IDAT") continue;
    uint8_t cmf = static_cast<uint8_t>(cinfo << 4 | 8);
    uint8_t flg = c.data[1] & 0xE0;
    flg += (31 - (cmf * 256 + flg) % 31) % 31;
    c.data[0] = cmf;
    c.data[1] = flg;
    break;
  }
  return fileOf(chunks);
}

// Whether zlib inflates the stream with the window its header declares, a
// few bytes of output at a time as a row-by-row reader does (matches must
// then come from the window, not from the output buffer).
bool inflatesWithDeclaredWindow(const Bytes& stream) {
  z_stream z{};
  if (inflateInit2(&z, 0) != Z_OK) return false;  // 0: the window the header declares
  Bytes in = stream;
  z.next_in = in.data();
  z.avail_in = static_cast<uInt>(in.size());
  uint8_t out[64];
  int ret = Z_OK;
  while (ret == Z_OK) {
    z.next_out = out;
    z.avail_out = sizeof out;
    ret = inflate(&z, Z_NO_FLUSH);
  }
  inflateEnd(&z);
  return ret == Z_STREAM_END;
}

bool samePixels(const BitmapData& a, const BitmapData& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.data() + y * a.stride(), b.data() + y * b.stride(), static_cast<size_t>(a.width()) * 4) != 0)
      return false;
  return true;
}

std::string decodeError(const Bytes& png) {
  try {
    PNGCodec::decode(png.data(), png.size());
  } catch (const ImageDecodeError& e) {
    return e.what();
  }
  return "";
}

// Trace lines written while it lives.
struct TraceLines {
  std::vector<std::string> lines;
  TraceSink old = setTraceSink([this](const std::string& l) { lines.push_back(l); });
  ~TraceLines() { setTraceSink(old); }
};

PngSource paletteWithAlpha() {
  PngSource s;
  s.width = 300;
  s.height = 6;
  s.colorType = PNG_COLOR_TYPE_PALETTE;
  for (int i = 0; i < 256; ++i)
    s.palette.push_back({static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7)});
  for (int i = 0; i < 16; ++i) s.paletteAlpha.push_back(static_cast<png_byte>(i * 17));
  s.rows = repeatedRows(300, 6, 1);
  return s;
}

PngSource greyWithTransparentValue() {
  PngSource s;
  s.width = 300;
  s.height = 6;
  s.colorType = PNG_COLOR_TYPE_GRAY;
  s.transparentGrey = png_color_16{0, 0, 0, 0, 7};
  s.rows = repeatedRows(300, 6, 2);
  return s;
}

PngSource rgba(int w, int h, bool interlaced = false) {
  PngSource s;
  s.width = w;
  s.height = h;
  s.interlaced = interlaced;
  s.rows = repeatedRows(static_cast<size_t>(w) * 4, h, 3);
  return s;
}

}  // namespace

// Icon sets carry palette and grey images whose zlib header declares a
// smaller window than the matches use; libpng reads them with its
// largest-window option, and so does the decoder.
TEST(PngDecode, ReadsDataThatUsesMoreThanTheDeclaredWindow) {
  struct Case {
    const char* name;
    PngSource source;
  } cases[] = {
      {"palette with transparency", paletteWithAlpha()},
      {"grey with a transparent value", greyWithTransparentValue()},
      {"RGBA, interlaced", rgba(80, 9, true)},
      {"RGBA", rgba(80, 9)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes original = writePng(c.source);
    Bytes narrow = declareWindow(original, 0);  // 256 bytes, less than a row
    ASSERT_TRUE(inflatesWithDeclaredWindow(imageStream(original)));
    ASSERT_FALSE(inflatesWithDeclaredWindow(imageStream(narrow))) << "the fixture must reach too far back";
    auto expected = PNGCodec::decode(original.data(), original.size());
    BitmapDataRef got;
    ASSERT_NO_THROW(got = PNGCodec::decode(narrow.data(), narrow.size()));
    EXPECT_TRUE(samePixels(*got, *expected));
  }
  // Palette entry 20 is opaque; entry 3 has alpha 51.
  PngSource s = paletteWithAlpha();
  s.rows.assign(s.rows.size(), 20);
  s.rows[1] = 3;
  Bytes narrow = declareWindow(writePng(s), 0);
  auto bmp = PNGCodec::decode(narrow.data(), narrow.size());
  EXPECT_EQ(bmp->getPixel32(0, 5), 0xFF14EB8Cu);
  EXPECT_EQ(bmp->getPixel32(1, 0) >> 24, 51u);
}

// A chunk longer than the bytes present is refused before libpng reads it
// (it used to allocate and fill about 1 GB); chunk lengths libpng may hold
// are bounded; chunks that are present are read or skipped as before.
TEST(PngDecode, ChunkLengthsAreCheckedAgainstTheBytesPresent) {
  struct Case {
    const char* name;
    const char* type;
    uint32_t declared;
    size_t present;
    const char* error;
  } refused[] = {
      {"text declaring 1 GB (57 bytes in all)", "tEXt", 1000000000u, 16, "chunk tEXt declares 1000000000 bytes, 16 present"},
      {"compressed text declaring 2 GB", "zTXt", 0x7FFFFFF0u, 16, "declares 2147483632 bytes"},
      {"unknown chunk", "zzZz", 5000000u, 100, "chunk zzZz declares 5000000 bytes"},
      {"palette cut", "PLTE", 768, 30, "chunk PLTE declares 768 bytes, 30 present"},
      {"length past 2^31 - 1", "tEXt", 0x80000000u, 16, "chunk length out of range"},
      {"crc missing", "tIME", 7, 7, "chunk tIME declares 7 bytes, 7 present"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    Bytes png = kSignature;
    appendChunk(png, header(1, 1, 8, PNG_COLOR_TYPE_RGBA));
    putBigEndian32(png, c.declared);
    png.insert(png.end(), c.type, c.type + 4);
    png.insert(png.end(), c.present, 'a');
    if (std::string(c.name).find("57 bytes") != std::string::npos) {
      EXPECT_EQ(png.size(), 57u);
    }
    EXPECT_NE(decodeError(png).find(c.error), std::string::npos) << decodeError(png);
  }

  // Ancillary chunks that are all there are read past without being held,
  // whatever their size: text, a profile, an unknown chunk, a compressed
  // text inflating to 20 MB.
  Bytes pixels = writePng(rgba(4, 3));
  auto expected = PNGCodec::decode(pixels.data(), pixels.size());
  auto base = chunksOf(pixels);
  Bytes bomb = {'k', 0, 0};
  Bytes inflated = imageData(Bytes(20u << 20, 'z')).data;
  bomb.insert(bomb.end(), inflated.begin(), inflated.end());
  Bytes keyword = {'k', 'e', 'y', 0};
  Bytes bigText = keyword;
  bigText.resize(1u << 20, 'x');
  struct Extra {
    const char* type;
    Bytes data;
  } extras[] = {{"tEXt", bigText}, {"zzZz", Bytes(9u << 20, 'x')}, {"iCCP", Bytes(4096, 0)}, {"zTXt", bomb}};
  for (const auto& e : extras) {
    SCOPED_TRACE(e.type);
    auto chunks = base;
    chunks.insert(chunks.begin() + 1, Chunk{e.type, e.data});
    Bytes png = fileOf(chunks);
    BitmapDataRef bmp;
    ASSERT_NO_THROW(bmp = PNGCodec::decode(png.data(), png.size()));
    EXPECT_TRUE(samePixels(*bmp, *expected));
  }
}

// When every row has been read, damage after the rows is logged and the
// image kept; damage before the last row still refuses the file.
TEST(PngDecode, KeepsTheImageWhenOnlyTheEndIsMissingOrCut) {
  PngSource withText = rgba(40, 7);
  withText.textAfterImage = "written after the pixels";
  Bytes plain = writePng(rgba(40, 7));
  Bytes interlaced = writePng(rgba(40, 7, true));
  Bytes texted = writePng(withText);
  auto expected = PNGCodec::decode(plain.data(), plain.size());
  ASSERT_EQ(chunksOf(plain).back().type, "IEND");
  ASSERT_EQ(chunksOf(texted)[chunksOf(texted).size() - 2].type, "tEXt");

  auto without = [](Bytes png, size_t tail) {
    png.resize(png.size() - tail);
    return png;
  };
  Bytes badEndCrc = plain;
  badEndCrc.back() ^= 1;
  struct Case {
    const char* name;
    Bytes png;
  } kept[] = {
      {"end chunk missing", without(plain, 12)},
      {"end chunk cut", without(plain, 6)},
      {"end chunk with a bad CRC", badEndCrc},
      {"image data CRC cut, end missing", without(plain, 14)},
      {"text after the pixels cut", without(texted, 12 + 10)},
      {"interlaced, end chunk missing", without(interlaced, 12)},
  };
  for (const auto& c : kept) {
    SCOPED_TRACE(c.name);
    TraceLines trace;
    BitmapDataRef bmp;
    ASSERT_NO_THROW(bmp = PNGCodec::decode(c.png.data(), c.png.size()));
    EXPECT_TRUE(samePixels(*bmp, *expected));
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_NE(trace.lines[0].find("PNG: damaged data after the last row ignored"), std::string::npos) << trace.lines[0];
  }
  {
    TraceLines trace;
    PNGCodec::decode(texted.data(), texted.size());
    EXPECT_TRUE(trace.lines.empty()) << "an intact file logs nothing";
  }

  size_t idatEnd = 8;
  for (const auto& c : chunksOf(plain)) {
    idatEnd += 12 + c.data.size();
    if (c.type == "IDAT") break;
  }
  PngSource split = rgba(40, 7);
  split.chunkBytes = 64;
  Bytes badRowCrc = writePng(split);
  ASSERT_GT(chunksOf(badRowCrc).size(), 4u);
  badRowCrc[8 + 25 + 12 + 64 - 1] ^= 1;  // the first image data chunk's CRC
  Case refused[] = {
      {"image data cut halfway", without(plain, plain.size() - (idatEnd + 8) / 2)},
      {"image data cut after its header", without(plain, plain.size() - (8 + 25 + 8))},
      {"interlaced, image data cut", without(interlaced, 40)},
      {"first image data chunk with a bad CRC", badRowCrc},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(PNGCodec::decode(c.png.data(), c.png.size()), ImageDecodeError);
  }
  // Through the loader, a file without its end still completes.
  RunLoop::main().useManualClock();
  auto loader = std::make_shared<Loader>();
  int completes = 0;
  loader->on("complete", [&completes](Event&) { ++completes; });
  Bytes noEnd = without(plain, 12);
  {
    TraceLines trace;
    loader->loadBytes(ByteArray(noEnd));
    RunLoop::main().advance(0);
  }
  EXPECT_EQ(completes, 1);
  RunLoop::main().reset();
}

// The size in the header is checked against the pixel budget, and against
// what the image data present could inflate to, before any pixel is
// allocated (69 bytes claiming 16384 x 16384 used to cost 1.2 GB).
TEST(PngDecode, ClaimedSizeIsCheckedBeforeAllocating) {
  auto claim = [](uint32_t w, uint32_t h, int bitDepth, int colorType, const Bytes& raw) {
    return fileOf({header(w, h, bitDepth, colorType), imageData(raw), Chunk{"IEND", {}}});
  };
  Bytes twoRows(2 * (1 + 16384 * 4), 0);
  struct Case {
    const char* name;
    Bytes png;
    const char* error;
  } refused[] = {
      {"16384 x 16384 in 69 bytes", claim(16384, 16384, 8, PNG_COLOR_TYPE_RGBA, Bytes(4, 0)),
       "PNG image too large: 16384 x 16384"},
      {"4097 x 4096", claim(4097, 4096, 1, PNG_COLOR_TYPE_GRAY, Bytes(4096 * 514, 0)), "PNG image too large: 4097 x 4096"},
      {"16384 x 1025", claim(16384, 1025, 1, PNG_COLOR_TYPE_GRAY, Bytes(1025 * 2049, 0)), "PNG image too large"},
      {"20000 wide (libpng's side limit)", claim(20000, 1, 8, PNG_COLOR_TYPE_RGBA, Bytes(80001, 0)), "Invalid IHDR data"},
      {"4096 x 4096 from two rows of data", claim(4096, 4096, 8, PNG_COLOR_TYPE_RGBA, twoRows),
       "cannot hold 4096 x 4096 pixels"},
      {"1024 x 1024 from nothing", claim(1024, 1024, 8, PNG_COLOR_TYPE_GRAY, Bytes()), "cannot hold 1024 x 1024 pixels"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name).find("69 bytes") != std::string::npos) {
      EXPECT_EQ(c.png.size(), 69u);
    }
    EXPECT_NE(decodeError(c.png).find(c.error), std::string::npos) << decodeError(c.png);
  }
  // At the budget: a 4096-square atlas decodes, as does a long strip within it.
  struct Fits {
    uint32_t w, h;
  } fits[] = {{4096, 4096}, {16384, 1024}};
  for (const auto& f : fits) {
    SCOPED_TRACE(std::to_string(f.w) + " x " + std::to_string(f.h));
    size_t rowBytes = 1 + (f.w + 7) / 8;
    Bytes raw(rowBytes * f.h, 0);
    for (size_t y = 0; y < f.h; ++y) raw[y * rowBytes + 1] = 0x80;  // first pixel of each row white
    Bytes png = claim(f.w, f.h, 1, PNG_COLOR_TYPE_GRAY, raw);
    BitmapDataRef bmp;
    ASSERT_NO_THROW(bmp = PNGCodec::decode(png.data(), png.size()));
    EXPECT_EQ(bmp->width(), static_cast<int>(f.w));
    EXPECT_EQ(bmp->getPixel32(0, static_cast<int>(f.h) - 1), 0xFFFFFFFFu);
    EXPECT_EQ(bmp->getPixel32(1, 0), 0xFF000000u);
  }
}
