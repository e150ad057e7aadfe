#include "platform/runtime/GifDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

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
}  // namespace

bool GifDecoder::isGif(const uint8_t* data, size_t size) {
  return size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

bool GifDecoder::decode(const uint8_t* data, size_t size, Image& out) {
  if (!isGif(data, size)) return false;
  Source src{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, readFromMemory, &error);
  if (!gif) return false;
  bool ok = false;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0 && gif->SWidth > 0 && gif->SHeight > 0 &&
      static_cast<size_t>(gif->SWidth) * static_cast<size_t>(gif->SHeight) <= kMaxPixels) {
    const SavedImage& frame = gif->SavedImages[0];
    const GifImageDesc& d = frame.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, 0, &gcb);
    if (map && frame.RasterBits) {
      out.width = gif->SWidth;
      out.height = gif->SHeight;
      out.argb.assign(static_cast<size_t>(out.width) * out.height, 0);
      for (int y = 0; y < d.Height; ++y) {
        int sy = d.Top + y;
        if (sy < 0 || sy >= out.height) continue;
        for (int x = 0; x < d.Width; ++x) {
          int sx = d.Left + x;
          if (sx < 0 || sx >= out.width) continue;
          int index = frame.RasterBits[static_cast<size_t>(y) * d.Width + x];
          if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
          const GifColorType& c = map->Colors[index];
          out.argb[static_cast<size_t>(sy) * out.width + sx] =
              0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue;
        }
      }
      ok = true;
    }
  }
  DGifCloseFile(gif, &error);
  return ok;
}

}  // namespace platform
