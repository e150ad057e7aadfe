// GIF decoding through the loader: the first frame placed on the logical
// screen row by row, and sizes refused before allocating. Files are written
// here with giflib, or by hand where giflib would not write them.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/GifDecoder.h"
#include "platform/runtime/Loader.h"

using namespace platform;

namespace {

using Bytes = std::vector<uint8_t>;

const GifColorType kColors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
const uint32_t kArgb[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF0A141Eu};

struct Frame {
  int left = 0, top = 0, width = 1, height = 1;
  bool interlaced = false;
  bool localMap = false;       // the colours reversed, as the frame's own map
  Bytes pixels;                // width * height indices, top row first
};

int pixelOf(int x, int y) { return (x * 3 + y) % 4; }

Frame pattern(int left, int top, int w, int h, bool interlaced = false) {
  Frame f{left, top, w, h, interlaced, false, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.pixels.push_back(static_cast<uint8_t>(pixelOf(x, y)));
  return f;
}

Bytes writeGif(int screenW, int screenH, const std::vector<Frame>& frames, int transparent = -1) {
  Bytes out;
  int err = 0;
  GifFileType* gif = EGifOpen(
      &out,
      [](GifFileType* g, const GifByteType* b, int n) {
        auto* v = static_cast<Bytes*>(g->UserData);
        v->insert(v->end(), b, b + n);
        return n;
      },
      &err);
  ColorMapObject* map = GifMakeMapObject(4, kColors);
  GifColorType reversed[4] = {kColors[3], kColors[2], kColors[1], kColors[0]};
  ColorMapObject* local = GifMakeMapObject(4, reversed);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, screenW, screenH, 2, 0, map);
  for (const auto& f : frames) {
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = transparent;
    GifByteType ext[4];
    size_t len = EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext);
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, f.localMap ? local : nullptr);
    std::vector<int> order;
    if (f.interlaced) {
      for (int start : {0, 4, 2, 1})
        for (int y = start; y < f.height; y += start == 0 ? 8 : start * 2) order.push_back(y);
    } else {
      for (int y = 0; y < f.height; ++y) order.push_back(y);
    }
    for (int y : order) {
      Bytes row(f.pixels.begin() + y * f.width, f.pixels.begin() + (y + 1) * f.width);
      EGifPutLine(gif, row.data(), f.width);
    }
  }
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  GifFreeMapObject(local);
  return out;
}

// The screen as the first frame should leave it (0 where nothing is drawn).
std::vector<uint32_t> expectedScreen(int screenW, int screenH, const Frame& f, int transparent) {
  std::vector<uint32_t> out(static_cast<size_t>(screenW) * screenH, 0);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      int sx = f.left + x, sy = f.top + y;
      int index = f.pixels[static_cast<size_t>(y) * f.width + x];
      if (sx >= screenW || sy >= screenH || index == transparent) continue;
      out[static_cast<size_t>(sy) * screenW + sx] = kArgb[f.localMap ? 3 - index : index];
    }
  return out;
}

}  // namespace

TEST(GifDecode, PlacesTheFirstFrameOnTheScreen) {
  Frame local = pattern(0, 0, 3, 3);
  local.localMap = true;
  struct Case {
    const char* name;
    int screenW, screenH;
    std::vector<Frame> frames;
    int transparent;
  } cases[] = {
      {"whole screen with a transparent index", 3, 2, {pattern(0, 0, 3, 2)}, 3},
      {"interlaced", 5, 11, {pattern(0, 0, 5, 11, true)}, -1},
      {"frame inside the screen", 4, 4, {pattern(1, 1, 2, 2)}, -1},
      {"frame past the right and bottom edges", 4, 3, {pattern(2, 1, 4, 3)}, 0},
      {"frame with its own colours", 3, 3, {local}, -1},
      {"only the first of two frames", 4, 2, {pattern(0, 0, 4, 2), pattern(0, 0, 4, 2, true)}, 1},
      {"wide rows", 300, 4, {pattern(0, 0, 300, 4)}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes gif = writeGif(c.screenW, c.screenH, c.frames, c.transparent);
    auto bmp = Loader::decode(gif.data(), gif.size());
    ASSERT_TRUE(bmp);
    ASSERT_EQ(bmp->width(), c.screenW);
    ASSERT_EQ(bmp->height(), c.screenH);
    auto expected = expectedScreen(c.screenW, c.screenH, c.frames[0], c.transparent);
    for (int y = 0; y < c.screenH; ++y)
      for (int x = 0; x < c.screenW; ++x)
        ASSERT_EQ(bmp->getPixel32(x, y), expected[static_cast<size_t>(y) * c.screenW + x]) << x << "," << y;
  }
  // A damaged second frame does not hide the first.
  Bytes two = writeGif(4, 2, {pattern(0, 0, 4, 2), pattern(0, 0, 4, 2)});
  Bytes one = writeGif(4, 2, {pattern(0, 0, 4, 2)});
  two.resize(one.size() + 12);  // into the second frame's data
  GifDecoder::Image image;
  ASSERT_TRUE(GifDecoder::decode(two.data(), two.size(), image));
  EXPECT_EQ(image.argb[5], kArgb[pixelOf(1, 1)]);
}

// The screen is checked against the pixel budget before anything is
// allocated, and a frame is read a row at a time: its claimed size costs
// nothing until its rows arrive.
TEST(GifDecode, RefusesSizesBeforeAllocating) {
  auto handMade = [](int screenW, int screenH, int frameW, int frameH) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    auto word = [&b](int v) {
      b.push_back(static_cast<uint8_t>(v));
      b.push_back(static_cast<uint8_t>(v >> 8));
    };
    word(screenW);
    word(screenH);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});  // two global colours
    b.push_back(',');
    word(0);
    word(0);
    word(frameW);
    word(frameH);
    b.insert(b.end(), {0x00, 0x02, 0x02, 0x44, 0x01, 0x00, ';'});  // a few codes, then the end
    return b;
  };
  struct Case {
    const char* name;
    Bytes gif;
  } refused[] = {
      {"screen 4097 x 4096", writeGif(4097, 4096, {pattern(0, 0, 1, 1)})},
      {"screen 65535 x 300", writeGif(65535, 300, {pattern(0, 0, 1, 1)})},
      {"frame 65535 x 65535 in 40 bytes", handMade(1, 1, 65535, 65535)},
      {"frame 4096 x 4096 in 40 bytes", handMade(4096, 4096, 4096, 4096)},
      {"no frame", handMade(2, 2, 1, 1)},
  };
  refused[4].gif.resize(13 + 6);
  refused[4].gif.push_back(';');
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    GifDecoder::Image image;
    EXPECT_FALSE(GifDecoder::decode(c.gif.data(), c.gif.size(), image));
    EXPECT_TRUE(image.argb.empty());
    EXPECT_FALSE(Loader::decode(c.gif.data(), c.gif.size()));
  }
  // At the budget: a 4096-square screen with a small frame decodes.
  Bytes atBudget = writeGif(4096, 4096, {pattern(4090, 4090, 6, 6)});
  GifDecoder::Image image;
  ASSERT_TRUE(GifDecoder::decode(atBudget.data(), atBudget.size(), image));
  EXPECT_EQ(image.argb[4095u * 4096u + 4095u], kArgb[pixelOf(5, 5)]);
}
