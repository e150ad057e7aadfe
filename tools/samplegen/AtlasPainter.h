#pragma once
// Draws the part images of one facing atlas with Cairo and hands out the PNG.
// A cell stored turned by a quarter is drawn turned clockwise: its image's
// top edge runs down the right side of its atlas rectangle.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace samplegen {

struct CellPicture {
  double x = 0, y = 0;            // top-left of the stored rectangle in the atlas
  double width = 0, height = 0;   // the image's own size (before any turn)
  bool rotated = false;
  uint32_t color = 0x808080;      // 0xRRGGBB
  int facing = 0;                 // degrees: moves a marker across the image
  bool eyesClosed = false;        // a head cell drawn blinking
  bool isHead = false;
};

class AtlasPainter {
 public:
  AtlasPainter(int width, int height);
  ~AtlasPainter();
  AtlasPainter(const AtlasPainter&) = delete;
  AtlasPainter& operator=(const AtlasPainter&) = delete;

  void draw(const CellPicture& cell);
  std::vector<uint8_t> png() const;

 private:
  struct Surface;
  std::unique_ptr<Surface> surface_;
};

}  // namespace samplegen
