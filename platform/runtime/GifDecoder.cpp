#include "platform/runtime/GifDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "platform/runtime/ImageBudget.h"

namespace platform {

namespace {
struct Source {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

int readFromMemory(GifFileType* gif, GifByteType* buf, int n) {
  auto* src = static_cast<Source*>(gif->UserData);
  size_t k = std::min(static_cast<size_t>(std::max(n, 0)), src->size - src->pos);
  std::memcpy(buf, src->data + src->pos, k);
  src->pos += k;
  return static_cast<int>(k);
}

// Reads the records before the first image up to its descriptor, keeping the
// first graphic control block met. False when no image follows.
bool seekFirstImage(GifFileType* gif, GraphicsControlBlock& gcb) {
  bool haveControl = false;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) == GIF_OK;
    if (type != EXTENSION_RECORD_TYPE) return false;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && !haveControl)
      haveControl = DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK;
    while (block)
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
}

// Where the frame is drawn: `allocate` is called once with the screen size
// and returns the first pixel and the row stride in pixels, all clear.
struct Canvas {
  uint32_t* pixels = nullptr;
  size_t stride = 0;
};

template <class Allocate>
bool readFirstFrame(GifFileType* gif, Allocate allocate) {
  if (!ImageBudget::fits(gif->SWidth, gif->SHeight)) return false;
  GraphicsControlBlock gcb{};
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  if (!seekFirstImage(gif, gcb)) return false;
  const GifImageDesc& d = gif->Image;
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  if (!map || d.Width < 0 || d.Height < 0) return false;
  // An LZW code takes at least a bit and stands for at most 4096 pixels, so
  // the bytes left bound the frame they can hold.
  const auto* src = static_cast<const Source*>(gif->UserData);
  if (uint64_t(d.Width) * uint64_t(d.Height) > uint64_t(src->size - src->pos) * 8 * 4096) return false;
  const int width = gif->SWidth, height = gif->SHeight;
  Canvas canvas = allocate(width, height);
  if (d.Width == 0 || d.Height == 0) return true;

  // The part of each frame row that lies on the screen.
  int x0 = std::max(0, -d.Left), x1 = std::min(d.Width, width - d.Left);
  std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
  auto readRow = [&](int y) {
    if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return false;
    int sy = d.Top + y;
    if (sy < 0 || sy >= height) return true;
    uint32_t* row = canvas.pixels + static_cast<size_t>(sy) * canvas.stride;
    for (int x = x0; x < x1; ++x) {
      int index = line[x];
      if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
      const GifColorType& c = map->Colors[index];
      row[d.Left + x] = 0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
    }
    return true;
  };
  if (d.Interlace) {
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = kStart[pass]; y < d.Height; y += kStep[pass])
        if (!readRow(y)) return false;
  } else {
    for (int y = 0; y < d.Height; ++y)
      if (!readRow(y)) return false;
  }
  return true;
}
}  // namespace

bool GifDecoder::isGif(const uint8_t* data, size_t size) {
  return size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

namespace {
template <class Allocate>
bool decodeFirstFrame(const uint8_t* data, size_t size, Allocate allocate) {
  if (!GifDecoder::isGif(data, size)) return false;
  Source src{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, readFromMemory, &error);
  if (!gif) return false;
  bool ok = readFirstFrame(gif, allocate);
  DGifCloseFile(gif, &error);
  return ok;
}
}  // namespace

bool GifDecoder::decode(const uint8_t* data, size_t size, Image& out) {
  Image image;
  bool ok = decodeFirstFrame(data, size, [&image](int w, int h) {
    image.width = w;
    image.height = h;
    image.argb.assign(static_cast<size_t>(w) * h, 0);
    return Canvas{image.argb.data(), static_cast<size_t>(w)};
  });
  if (ok) out = std::move(image);
  return ok;
}

BitmapDataRef GifDecoder::decodeBitmap(const uint8_t* data, size_t size) {
  BitmapDataRef bmp;
  bool ok = decodeFirstFrame(data, size, [&bmp](int w, int h) {
    bmp = BitmapData::create(w, h, true, 0);
    return Canvas{reinterpret_cast<uint32_t*>(bmp->data()), static_cast<size_t>(bmp->stride()) / 4};
  });
  if (!ok) return nullptr;
  bmp->markDirty();
  return bmp;
}

}  // namespace platform
