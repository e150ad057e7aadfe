/*
 * Builds small PNG, JPEG and GIF images in memory and checks what a Loader reports for them, for
 * broken input and for a load that is dropped. Tests share the main RunLoop, switched to a manual
 * clock, so results arrive only when a test advances it. The load helper attaches counting
 * listeners, starts the load, checks that nothing was reported yet, then advances the loop once.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/runtime/ErrorEvent.h"
#include "platform/runtime/JPEGCodec.h"
#include "platform/runtime/Loader.h"
#include "platform/runtime/PNGCodec.h"

using namespace platform;

namespace {
// A 3 x 2 GIF: red, green, transparent / blue, red, green.
std::vector<uint8_t> tinyGif() {
  std::vector<uint8_t> out;
  int err = 0;
  GifFileType* gif = EGifOpen(
      &out,
      [](GifFileType* g, const GifByteType* b, int n) {
        // UserData is the &out given to EGifOpen. Returning n tells giflib that every byte was
        // written; a smaller count would read as a write error.
        auto* v = static_cast<std::vector<uint8_t>*>(g->UserData);
        v->insert(v->end(), b, b + n);
        return n;
      },
      &err);
  GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  // Selects GIF89a, which graphics control extensions need. It must come before the screen
  // descriptor, because the version stamp is written with it.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 3, 2, 2, 0, map);
  GraphicsControlBlock gcb{};
  gcb.TransparentColor = 3;
  GifByteType ext[4];
  size_t len = EGifGCBToExtension(&gcb, ext);
  // A graphics control extension applies to the image that follows, so it has to precede the image
  // descriptor.
  EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext);
  EGifPutImageDesc(gif, 0, 0, 3, 2, false, nullptr);
  GifPixelType rows[2][3] = {{0, 1, 3}, {2, 0, 1}};
  EGifPutLine(gif, rows[0], 3);
  EGifPutLine(gif, rows[1], 3);
  EGifCloseFile(gif, &err);
  // giflib keeps its own copy of the map, so this one is still ours to free.
  GifFreeMapObject(map);
  return out;
}

struct Outcome {
  int completes = 0;
  int errors = 0;
  int errorId = 0;
};

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { RunLoop::main().useManualClock(); }
  void TearDown() override { RunLoop::main().reset(); }

  // The listeners hold a reference to out, so it must outlive the loader, and its counters must be
  // zero on entry or the check after loadBytes fails.
  std::shared_ptr<Loader> load(const ByteArray& bytes, Outcome& out) {
    auto loader = std::make_shared<Loader>();
    loader->on("complete", [&out](Event&) { ++out.completes; });
    loader->on("ioError", [&out](Event& e) {
      ++out.errors;
      out.errorId = static_cast<ErrorEvent&>(e).errorID();
    });
    loader->loadBytes(bytes);
    EXPECT_EQ(out.completes + out.errors, 0) << "nothing is reported inside loadBytes";
    RunLoop::main().advance(0);
    return loader;
  }
};
}  // namespace

TEST_F(LoaderTest, DecodesPngJpegAndGif) {
  auto source = BitmapData::create(3, 2, true, 0x80FF0000);
  source->setPixel32(1, 1, 0xFF00FF00);
  auto png = PNGCodec::encode(*source);
  auto jpeg = JPEGCodec::encode(*BitmapData::create(8, 4, false, 0xFF2040C0), 95);
  ByteArray gif(tinyGif());
  for (const ByteArray* bytes : {png.get(), jpeg.get(), &gif}) {
    EXPECT_TRUE(Loader::isImageData(*bytes));
    Outcome out;
    auto loader = load(*bytes, out);
    EXPECT_EQ(out.completes, 1);
    ASSERT_TRUE(loader->content());
  }
  Outcome o1, o2, o3;
  auto pngLoader = load(*png, o1);
  EXPECT_EQ(pngLoader->content()->getPixel32(1, 1), 0xFF00FF00u);
  EXPECT_EQ(pngLoader->content()->width(), 3);

  auto jpegLoader = load(*jpeg, o2);
  EXPECT_EQ(jpegLoader->content()->width(), 8);
  // JPEG is lossy: blue was 0xC0 (192), so 186 to 198 passes.
  EXPECT_NEAR(static_cast<int>(jpegLoader->content()->getPixel32(4, 2) & 0xFF), 0xC0, 6);

  auto gifLoader = load(gif, o3);
  const auto& g = gifLoader->content();
  ASSERT_EQ(g->width(), 3);
  ASSERT_EQ(g->height(), 2);
  EXPECT_EQ(g->getPixel32(0, 0), 0xFFFF0000u);
  EXPECT_EQ(g->getPixel32(1, 0), 0xFF00FF00u);
  // Index 3 is black in the palette, but as the transparent index it must give alpha 0 too, not
  // 0xFF000000.
  EXPECT_EQ(g->getPixel32(2, 0), 0x00000000u);
  EXPECT_EQ(g->getPixel32(0, 1), 0xFF0000FFu);
}

TEST_F(LoaderTest, BytesThatAreNoImageFailOnce) {
  auto png = PNGCodec::encode(*BitmapData::create(4, 4));
  ByteArray cut(png->data(), png->length() / 2);
  // A valid signature, then only two of the screen descriptor's seven bytes.
  ByteArray gifHeaderOnly(std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 1, 0});
  ByteArray text(std::vector<uint8_t>{'{', '}'});
  ByteArray empty;
  for (const ByteArray* bytes : {&cut, &gifHeaderOnly, &text, &empty}) {
    Outcome out;
    auto loader = load(*bytes, out);
    // Advances past the first report so that a repeated error would be counted.
    RunLoop::main().advance(10);
    EXPECT_EQ(out.errors, 1);
    EXPECT_EQ(out.completes, 0);
    EXPECT_EQ(out.errorId, 2124);
    EXPECT_FALSE(loader->content());
  }
  EXPECT_FALSE(Loader::isImageData(text));
}

TEST_F(LoaderTest, UnloadDropsAPendingResult) {
  auto png = PNGCodec::encode(*BitmapData::create(2, 2));
  Outcome out;
  auto loader = std::make_shared<Loader>();
  loader->on("complete", [&out](Event&) { ++out.completes; });
  loader->loadBytes(*png);
  // Runs before the loop advances, while the result is still pending.
  loader->unload();
  RunLoop::main().advance(10);
  EXPECT_EQ(out.completes, 0);
  loader->loadBytes(*png);
  loader.reset();
  RunLoop::main().advance(10);  // a destroyed loader is not touched
}
