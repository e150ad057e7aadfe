/*
 * Checks BitmapData by writing pixels and reading them back, first directly, then through fills,
 * copies, matrix draws and byte arrays, and last through the PNG and JPEG codecs. Colours are
 * 32-bit values with alpha in the top byte, followed by red, green and blue. The tests build their
 * own bitmaps and share no state, so they can run in any order. The last one also writes a PNG
 * under the test output directory.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/runtime/BitmapData.h"
#include "platform/runtime/JPEGCodec.h"
#include "platform/runtime/PNGCodec.h"

using namespace platform;

TEST(BitmapDataTest, PixelsRoundTripUnmultipliedAndOpaqueBitmapsStayOpaque) {
  BitmapData bmp(4, 3, true, 0);
  EXPECT_EQ(bmp.getPixel32(0, 0), 0u);
  bmp.setPixel32(1, 1, 0x80FF0000);
  EXPECT_EQ(bmp.getPixel32(1, 1), 0x80FF0000u);
  bmp.setPixel32(2, 1, 0xFF123456);
  EXPECT_EQ(bmp.getPixel(2, 1), 0x123456u);
  EXPECT_EQ(bmp.getPixel32(-1, 0), 0u);  // outside reads 0
  bmp.setPixel32(10, 10, 0xFFFFFFFF);    // outside writes nothing

  BitmapData opaque(2, 2, false, 0x00336699);
  // The fill has alpha 00 and the later write has alpha 10, yet both read back with FF. A bitmap
  // made without transparency forces alpha to opaque and keeps the colour bits as given.
  EXPECT_EQ(opaque.getPixel32(0, 0), 0xFF336699u);
  opaque.setPixel32(1, 1, 0x10FFFFFF);
  EXPECT_EQ(opaque.getPixel32(1, 1), 0xFFFFFFFFu);
}

TEST(BitmapDataTest, InvalidSizesAndDisposedBitmapsThrow) {
  EXPECT_THROW(BitmapData(0, 5), InvalidBitmapDataError);
  EXPECT_THROW(BitmapData(5, -1), InvalidBitmapDataError);
  // One side over the limit is enough to be refused, even though this bitmap would hold few
  // pixels.
  EXPECT_THROW(BitmapData(BitmapData::kMaxSide + 1, 1), InvalidBitmapDataError);
  BitmapData bmp(2, 2);
  bmp.dispose();
  EXPECT_TRUE(bmp.isDisposed());
  EXPECT_THROW(bmp.width(), InvalidBitmapDataError);
  EXPECT_THROW(bmp.getPixel32(0, 0), InvalidBitmapDataError);
}

TEST(BitmapDataTest, FillCopyDrawAndColorBounds) {
  BitmapData src(10, 10, true, 0);
  src.fillRect(Rectangle(2, 3, 4, 5), 0xFF00FF00);
  // The mask keeps just the alpha byte, and the final false asks for pixels that differ from 0.
  // The result is therefore the bounds of everything not fully transparent, and it is empty for a
  // clear bitmap.
  EXPECT_EQ(src.getColorBoundsRect(0xFF000000, 0, false), Rectangle(2, 3, 4, 5));
  EXPECT_TRUE(BitmapData(3, 3, true, 0).getColorBoundsRect(0xFF000000, 0, false).isEmpty());

  // copyPixels replaces (transparent pixels included); mergeAlpha blends.
  BitmapData dst(10, 10, true, 0xFFFF0000);
  dst.copyPixels(src, Rectangle(0, 0, 4, 4), Point(0, 0));
  EXPECT_EQ(dst.getPixel32(0, 0), 0u);
  EXPECT_EQ(dst.getPixel32(2, 3), 0xFF00FF00u);
  EXPECT_EQ(dst.getPixel32(5, 5), 0xFFFF0000u);
  BitmapData merged(10, 10, true, 0xFFFF0000);
  merged.copyPixels(src, Rectangle(0, 0, 4, 4), Point(0, 0), true);
  EXPECT_EQ(merged.getPixel32(0, 0), 0xFFFF0000u);

  // draw through a matrix: a 180-degree turn about the centre.
  BitmapData turned(10, 10, true, 0);
  Matrix m;
  // The rotation turns about the origin, so the centre (5, 5) is moved there first and moved back
  // afterwards.
  m.translate(-5, -5);
  m.rotate(3.141592653589793);
  m.translate(5, 5);
  turned.draw(src, &m, false);
  // The half turn maps x to 10 - x and y to 10 - y. Columns 2 to 6 land on 4 to 8 and rows 3 to 8
  // on 2 to 7, which gives (4, 2, 4, 5).
  EXPECT_EQ(turned.getColorBoundsRect(0xFF000000, 0, false), Rectangle(4, 2, 4, 5));

  auto copy = src.clone();
  EXPECT_EQ(copy->getPixel32(3, 4), 0xFF00FF00u);
  // Clearing the pixel in the clone must leave the source green, which shows that the two do not
  // share pixel storage.
  copy->setPixel32(3, 4, 0);
  EXPECT_EQ(src.getPixel32(3, 4), 0xFF00FF00u);
}

TEST(BitmapDataTest, PixelBytesAreBigEndianArgb) {
  BitmapData bmp(2, 1, true, 0);
  bmp.setPixel32(0, 0, 0x11223344);
  bmp.setPixel32(1, 0, 0xFFAABBCC);
  auto bytes = bmp.getPixels(bmp.rect());
  ASSERT_EQ(bytes.size(), 8u);
  // A pixel takes four bytes, alpha first. Byte 4 is therefore the alpha of the second pixel and
  // byte 7 its blue.
  EXPECT_EQ(bytes[0], 0x11);
  EXPECT_EQ(bytes[4], 0xFF);
  EXPECT_EQ(bytes[7], 0xCC);
  BitmapData back(2, 1, true, 0);
  ByteArray ba(bytes);
  back.setPixels(back.rect(), ba);
  EXPECT_EQ(back.getPixel32(1, 0), 0xFFAABBCCu);
  // The 2 x 1 rectangle needs eight bytes, so three run out before it is filled.
  ByteArray shortBytes(std::vector<uint8_t>{1, 2, 3});
  EXPECT_THROW(back.setPixels(back.rect(), shortBytes), EOFError);
}

TEST(BitmapDataTest, JpegKeepsEachChannelAndShowsTranslucencyOverBlack) {
  struct Case {
    uint32_t argb;      // drawn
    uint32_t expected;  // read back (opaque)
  };
  // White at alpha 0x80 over black gives 255 * 128 / 255 = 128, or 0x80 in each colour channel. At
  // alpha 0 nothing of the white remains and black is read.
  const Case cases[] = {{0xFFFF0000, 0xFFFF0000}, {0xFF00FF00, 0xFF00FF00}, {0xFF0000FF, 0xFF0000FF},
                        {0xFFFFFFFF, 0xFFFFFFFF}, {0x80FFFFFF, 0xFF808080}, {0x00FFFFFF, 0xFF000000}};
  for (bool transparent : {true, false}) {
    // Each colour gets its own 16-pixel square and is sampled near the centre, away from the edges
    // where JPEG mixes neighbouring colours.
    BitmapData bmp(16 * 6, 16, transparent, 0);
    for (int i = 0; i < 6; ++i) bmp.fillRect(Rectangle(i * 16, 0, 16, 16), cases[i].argb);
    auto back = JPEGCodec::decode(*JPEGCodec::encode(bmp, 100));
    for (int i = 0; i < 6; ++i) {
      // The opaque bitmap drops the alpha when filled, so 0x80FFFFFF is stored as plain white
      // there, not as grey.
      uint32_t want = transparent ? cases[i].expected : (cases[i].argb | 0xFF000000u);
      uint32_t got = back->getPixel32(i * 16 + 8, 8);
      // Compares blue, green, red and alpha in turn. JPEG loses precision even at quality 100,
      // hence the margin of 4.
      for (int shift = 0; shift < 32; shift += 8)
        EXPECT_NEAR(static_cast<int>((got >> shift) & 0xff), static_cast<int>((want >> shift) & 0xff), 4)
            << std::hex << "drawn " << cases[i].argb << " read " << got;
    }
  }
}

TEST(BitmapDataTest, PngAndJpegRoundTrips) {
  BitmapData bmp(16, 8, true, 0);
  bmp.fillRect(Rectangle(0, 0, 8, 8), 0xFFFF0000);
  bmp.fillRect(Rectangle(8, 0, 8, 8), 0x800000FF);
  auto png = PNGCodec::encode(bmp);
  ASSERT_TRUE(PNGCodec::isPNG(png->data(), png->length()));
  auto back = PNGCodec::decode(*png);
  EXPECT_EQ(back->width(), 16);
  EXPECT_EQ(back->getPixel32(1, 1), 0xFFFF0000u);
  // PNG is lossless, so the half-transparent blue must match exactly, alpha included.
  EXPECT_EQ(back->getPixel32(12, 4), 0x800000FFu);

  auto jpg = JPEGCodec::encode(bmp, 95);
  ASSERT_TRUE(JPEGCodec::isJPEG(jpg->data(), jpg->length()));
  auto j = JPEGCodec::decode(*jpg);
  // JPEG stores no alpha, so the decoded bitmap is opaque. Its red is tested against loose limits
  // because the colours are only approximate.
  EXPECT_FALSE(j->transparent());
  uint32_t p = j->getPixel32(3, 3);
  EXPECT_EQ(p >> 24, 0xFFu);
  EXPECT_GT((p >> 16) & 0xFF, 230u);
  EXPECT_LT(p & 0xFF, 30u);

  // A full PNG signature followed by three bytes, too few for a chunk header. Passing the
  // signature check is not enough to decode.
  std::vector<uint8_t> garbage = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0};
  EXPECT_THROW(PNGCodec::decode(garbage.data(), garbage.size()), ImageDecodeError);
  std::vector<uint8_t> badJpeg = {0xFF, 0xD8, 0xFF, 0x00};
  EXPECT_THROW(JPEGCodec::decode(badJpeg.data(), badJpeg.size()), ImageDecodeError);
  EXPECT_THROW(PNGCodec::decode(badJpeg.data(), badJpeg.size()), ImageDecodeError);

  std::filesystem::create_directories(ANIMORA_TEST_OUTPUT_DIR);
  std::string path = std::string(ANIMORA_TEST_OUTPUT_DIR) + "/roundtrip.png";
  PNGCodec::writeFile(bmp, path);
  EXPECT_EQ(PNGCodec::readFile(path)->getPixel32(12, 4), 0x800000FFu);
}
