// JPEG decoding of files real encoders write: stray bytes, chroma sampling
// without a usual name, sizes the bytes cannot back. Every file is written
// here, with turbojpeg or (for sampling turbojpeg cannot write) by hand.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/runtime/JPEGCodec.h"

using namespace platform;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes compressRgb(int w, int h, int subsampling, int flags = 0) {
  Bytes rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = static_cast<uint8_t>(x * 255 / w);
      p[1] = static_cast<uint8_t>(y * 255 / h);
      p[2] = static_cast<uint8_t>((x + y) & 0xFF);
    }
  tjhandle enc = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompress2(enc, rgb.data(), w, 0, h, TJPF_RGB, &jpeg, &size, subsampling, 90, flags), 0);
  Bytes out(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(enc);
  return out;
}

// Appends bits most significant first, stuffing a zero after each 0xFF.
struct BitWriter {
  Bytes& out;
  uint32_t pending = 0;
  int count = 0;
  void put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      pending = (pending << 1) | ((value >> i) & 1);
      if (++count == 8) {
        out.push_back(static_cast<uint8_t>(pending));
        if (pending == 0xFF) out.push_back(0);
        pending = 0;
        count = 0;
      }
    }
  }
  void flush() {
    while (count) put(1, 1);
  }
};

void segment(Bytes& out, uint8_t marker, const Bytes& body) {
  size_t n = body.size() + 2;
  out.insert(out.end(), {0xFF, marker, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
  out.insert(out.end(), body.begin(), body.end());
}

// A baseline YCbCr JPEG of one flat colour whose luma is sampled hSamp x
// vSamp times the chroma: every block holds only its DC value (quantiser 1).
Bytes flatJpeg(int w, int h, int hSamp, int vSamp, int y, int cb, int cr) {
  Bytes out = {0xFF, 0xD8};
  Bytes quant(65, 1);
  quant[0] = 0;
  segment(out, 0xDB, quant);
  segment(out, 0xC0,
          {8, static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h), static_cast<uint8_t>(w >> 8),
           static_cast<uint8_t>(w), 3, 1, static_cast<uint8_t>(hSamp << 4 | vSamp), 0, 2, 0x11, 0, 3, 0x11, 0});
  // DC table: categories 0..11 as 4-bit codes 0..11; AC table: end of block as "0".
  Bytes tables = {0x00};
  for (int i = 0; i < 16; ++i) tables.push_back(i == 3 ? 12 : 0);
  for (int i = 0; i < 12; ++i) tables.push_back(static_cast<uint8_t>(i));
  tables.push_back(0x10);
  for (int i = 0; i < 16; ++i) tables.push_back(i == 0 ? 1 : 0);
  tables.push_back(0x00);
  segment(out, 0xC4, tables);
  segment(out, 0xDA, {3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0});
  BitWriter bits{out};
  int values[3] = {y, cb, cr}, predicted[3] = {0, 0, 0};
  int mcus = ((w + 8 * hSamp - 1) / (8 * hSamp)) * ((h + 8 * vSamp - 1) / (8 * vSamp));
  for (int m = 0; m < mcus; ++m)
    for (int c = 0; c < 3; ++c)
      for (int b = 0; b < (c == 0 ? hSamp * vSamp : 1); ++b) {
        int dc = 8 * (values[c] - 128);
        int diff = dc - predicted[c];
        predicted[c] = dc;
        int magnitude = diff < 0 ? -diff : diff, category = 0;
        while (magnitude >> category) ++category;
        bits.put(static_cast<uint32_t>(category), 4);
        if (category) bits.put(static_cast<uint32_t>(diff < 0 ? diff + (1 << category) - 1 : diff), category);
        bits.put(0, 1);
      }
  bits.flush();
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

// Offset of the first header segment whose marker passes `is`.
template <class Is>
size_t segmentAt(const Bytes& jpeg, Is is) {
  for (size_t pos = 2; pos + 4 <= jpeg.size();) {
    if (is(jpeg[pos + 1])) return pos;
    pos += 2 + ((jpeg[pos + 2] << 8) | jpeg[pos + 3]);
  }
  ADD_FAILURE() << "no such segment";
  return 0;
}

size_t markerAt(const Bytes& jpeg, uint8_t marker) {
  return segmentAt(jpeg, [marker](uint8_t m) { return m == marker; });
}

Bytes insertBefore(Bytes jpeg, uint8_t marker, const Bytes& junk) {
  jpeg.insert(jpeg.begin() + static_cast<ptrdiff_t>(markerAt(jpeg, marker)), junk.begin(), junk.end());
  return jpeg;
}

// The frame header rewritten to claim another size (and frame kind).
Bytes claiming(Bytes jpeg, int w, int h, uint8_t frame = 0) {
  size_t sof = segmentAt(jpeg, [](uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; });
  if (frame) jpeg[sof + 1] = frame;
  jpeg[sof + 5] = static_cast<uint8_t>(h >> 8);
  jpeg[sof + 6] = static_cast<uint8_t>(h);
  jpeg[sof + 7] = static_cast<uint8_t>(w >> 8);
  jpeg[sof + 8] = static_cast<uint8_t>(w);
  return jpeg;
}

// A comment segment after the start marker making the file `size` bytes.
Bytes paddedTo(Bytes jpeg, size_t size) {
  size_t body = size - jpeg.size() - 4;
  Bytes comment = {0xFF, 0xFE, static_cast<uint8_t>((body + 2) >> 8), static_cast<uint8_t>(body + 2)};
  comment.resize(4 + body, ' ');
  jpeg.insert(jpeg.begin() + 2, comment.begin(), comment.end());
  return jpeg;
}

bool samePixels(const BitmapData& a, const BitmapData& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.data() + y * a.stride(), b.data() + y * b.stride(), static_cast<size_t>(a.width()) * 4) != 0)
      return false;
  return true;
}

// What turbojpeg's header step says of the file: 0 or its error text.
std::string headerComplaint(const Bytes& jpeg) {
  tjhandle dec = tjInitDecompress();
  int w, h, sub, cs;
  std::string out;
  if (tjDecompressHeader3(dec, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &w, &h, &sub, &cs) != 0)
    out = tjGetErrorStr2(dec);
  tjDestroy(dec);
  return out;
}

std::string decodeError(const Bytes& jpeg) {
  try {
    JPEGCodec::decode(jpeg.data(), jpeg.size());
  } catch (const ImageDecodeError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

// The header step of libjpeg-turbo also fails for warnings and for sampling
// it has no name for; such files decode to the same pixels as their clean or
// named twins.
TEST(JpegDecode, AcceptsHeaderWarningsAndUnnamedSampling) {
  Bytes clean = compressRgb(40, 24, TJSAMP_420);
  Bytes flat420 = flatJpeg(20, 12, 2, 2, 150, 100, 180);
  Bytes junk = {0x12, 0x34, 0x56};
  struct Case {
    const char* name;
    Bytes jpeg;
    const Bytes& twin;
    const char* complaint;
  } cases[] = {
      {"stray bytes before the quantisation table", insertBefore(clean, 0xDB, junk), clean, "extraneous bytes"},
      {"stray bytes before the frame header", insertBefore(clean, 0xC0, junk), clean, "extraneous bytes"},
      {"stray bytes before the scan", insertBefore(clean, 0xDA, {0x00}), clean, "extraneous bytes"},
      {"4:1:0 sampling", flatJpeg(20, 12, 4, 2, 150, 100, 180), flat420, "Could not determine subsampling"},
      {"2:4 sampling", flatJpeg(20, 12, 2, 4, 150, 100, 180), flat420, "Could not determine subsampling"},
      {"4:1:0 with stray bytes", insertBefore(flatJpeg(20, 12, 4, 2, 150, 100, 180), 0xC4, junk), flat420,
       "Could not determine subsampling"},
  };
  auto flat = JPEGCodec::decode(flat420.data(), flat420.size());
  EXPECT_EQ(flat->getPixel32(0, 0), 0xFFDF7B64u) << "Y 150, Cb 100, Cr 180";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(headerComplaint(c.jpeg).find(c.complaint), std::string::npos) << headerComplaint(c.jpeg);
    BitmapDataRef got;
    ASSERT_NO_THROW(got = JPEGCodec::decode(c.jpeg.data(), c.jpeg.size()));
    EXPECT_TRUE(samePixels(*got, *JPEGCodec::decode(c.twin.data(), c.twin.size())));
  }
  // What the header step cannot read is still refused.
  Bytes cut(clean.begin(), clean.begin() + static_cast<ptrdiff_t>(markerAt(clean, 0xC0) + 6));
  struct Bad {
    const char* name;
    Bytes jpeg;
  } bad[] = {{"header cut inside the frame", cut}, {"zero width", claiming(clean, 0, 24)}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    EXPECT_THROW(JPEGCodec::decode(b.jpeg.data(), b.jpeg.size()), ImageDecodeError);
  }
}

// The size in the frame header is checked against the pixel budget, and a
// sequential frame against the blocks its bytes could code, before any pixel
// is allocated (765 bytes claiming 16384 x 16384 used to cost 1.2 GB).
TEST(JpegDecode, ClaimedSizeIsCheckedBeforeAllocating) {
  Bytes small = paddedTo(compressRgb(16, 16, TJSAMP_420), 765);
  ASSERT_EQ(small.size(), 765u);
  struct Case {
    const char* name;
    Bytes jpeg;
    const char* error;
  } refused[] = {
      {"16384 x 16384 in 765 bytes", claiming(small, 16384, 16384), "JPEG image too large: 16384 x 16384"},
      {"4097 x 4096", claiming(small, 4097, 4096), "JPEG image too large: 4097 x 4096"},
      {"20000 x 10", claiming(small, 20000, 10), "JPEG image too large: 20000 x 10"},
      {"4096 x 4096 baseline in 765 bytes", claiming(small, 4096, 4096), "765 bytes cannot hold 4096 x 4096 pixels"},
      {"2048 x 2048 extended sequential", claiming(small, 2048, 2048, 0xC1), "cannot hold 2048 x 2048 pixels"},
      {"4097 x 4096 progressive", claiming(compressRgb(16, 16, TJSAMP_420, TJFLAG_PROGRESSIVE), 4097, 4096),
       "JPEG image too large"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(decodeError(c.jpeg).find(c.error), std::string::npos) << decodeError(c.jpeg);
  }
  // Data ending early is a warning, as before, when the bytes could hold the
  // size; and a 4096-square atlas decodes.
  Bytes big = compressRgb(4096, 4096, TJSAMP_420);
  struct Fits {
    const char* name;
    Bytes jpeg;
    int w;
  } fits[] = {{"64 x 64 claimed by 16 x 16 data", claiming(small, 64, 64), 64}, {"4096 x 4096", big, 4096}};
  for (const auto& f : fits) {
    SCOPED_TRACE(f.name);
    BitmapDataRef bmp;
    ASSERT_NO_THROW(bmp = JPEGCodec::decode(f.jpeg.data(), f.jpeg.size()));
    EXPECT_EQ(bmp->width(), f.w);
  }
}
