#pragma once
// The frames the renderer benchmark draws, each described twice: as a scene
// graph on a Stage (what the project draws) and as a flat list of what is on
// it (textures, their stage matrices, text with its origin) for the
// baselines that draw the same picture without the project.

#include <string>
#include <vector>

#include "platform/runtime/BitmapData.h"
#include "platform/runtime/Matrix.h"
#include "platform/scene/Stage.h"
#include "platform/scene/TextRenderer.h"

namespace bench {

// A texture region drawn as the quad (0, 0)-(width, height) of its own
// pixels, mapped onto the stage by toStage.
struct Part {
  platform::BitmapDataRef pixels;
  int x, y, width, height;
  platform::Matrix toStage;
};

// Text laid out wrapped at wrapWidth, its top-left at (x, y) on the stage.
struct Text {
  std::string text;
  platform::TextStyle style;
  double x, y, wrapWidth;
};

struct Frame {
  std::string name;
  int width, height;
  uint32_t color;
  std::vector<Part> parts;
  std::vector<Text> texts;
  platform::StageRef stage;
};

// 50 rotated 64x64 atlas images on a 640x360 stage.
Frame quadsFrame();
// A 1280x720 background scaled to a 640x360 stage, 10 groups of 12 rotated
// parts from an atlas, two lines of Chinese text.
Frame filmFrame();

}  // namespace bench
