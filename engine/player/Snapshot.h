#pragma once
// Pictures of a film: the film root drawn off the display at a requested
// width into an opaque bitmap over black, encoded as JPEG (quality 80) or
// PNG. The recorder takes one for every captured video frame, the editing
// screen one for the film's preview.
//
// displayShot measures the film root on every call: its bounds in its
// parent's space (the player clips the film root to its own area, so the
// bounds are the film's frame), floored, give disLeft/disTop (plus the
// offsets: the player's place on the stage), disWidth and disHeight; the
// picture is int(scale * disWidth) x int(scale * disHeight) pixels with
// scale = targetWidth / disWidth (an 854 x 480 film at width 640 gives
// 640 x 359). The bitmap is kept and handed out again, refilled, while the
// size asked for does not change. A film root without area, a missing film
// root or a width that is not a positive number is refused: null (logged).
//
// encodeBitmapData takes "jpeg" or "png"; any other type has no encoder and
// throws std::invalid_argument.
//
// Only class members; everything runs on the main thread.

#include <memory>
#include <string>

#include "engine/foundation/Logger.h"
#include "platform/core/ByteArray.h"
#include "platform/runtime/BitmapData.h"
#include "platform/runtime/Point.h"
#include "platform/scene/DisplayObject.h"

namespace tarvine {

class Movie;
class Player;

class Snapshot {
 public:
  static constexpr int JPEG_QUALITY = 80;

  // The picture (the shared stageBitmapData), or null when refused.
  static platform::BitmapDataRef displayShot(const std::shared_ptr<Movie>& movie, double offsetX, double offsetY,
                                             double targetWidth);
  // The player's film root at that width, encoded; null when refused.
  static platform::ByteArrayRef displayShotBytes(const Player& player, double targetWidth,
                                                 const std::string& type = "jpeg");
  static platform::ByteArrayRef encodeBitmapData(const platform::BitmapData& data, const std::string& type);

  // Drops the kept picture and measurements (tests, or to free the memory).
  static void clear();

  // Tagged "tarvine.Snapshot"; made on first use.
  static Logger& logger();
  static inline platform::BitmapDataRef stageBitmapData;
  static inline const platform::Point emptyPoint{0, 0};
  static inline double stageWidth = 0;
  static inline double stageHeight = 0;
  static inline std::weak_ptr<platform::DisplayObject> lastDisplay;
  static inline double disLeft = 0;
  static inline double disTop = 0;
  static inline double disWidth = 0;
  static inline double disHeight = 0;
  static inline double scale = 0;
};

}  // namespace tarvine
