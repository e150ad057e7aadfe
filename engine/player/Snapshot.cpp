/*
 * Draws a film root into one bitmap held in static members and encodes the result.
 * displayShotBytes passes the player's film and place to displayShot, which measures, checks the
 * size, reuses or replaces the bitmap and paints; encodeBitmapData then turns the pixels into
 * bytes. Because the bitmap is shared, a reference from an earlier displayShot shows the next
 * picture of the same size, and is disposed by a size change or clear(). Encode or copy it before
 * the next shot.
 */
#include "engine/player/Snapshot.h"

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "engine/player/Movie.h"
#include "engine/player/Player.h"
#include "platform/core/ProcessWide.h"
#include "platform/runtime/JPEGCodec.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/scene/Painter.h"
#include "platform/scene/RenderWorkers.h"
#include "platform/scene/SceneGraph.h"

namespace tarvine {

// The last shot taken is process-wide: it goes with the rest of the process's state.
[[maybe_unused]] static const bool kSnapshotRegistered = platform::ProcessWide::registerReset("Snapshot", [] { Snapshot::clear(); });

namespace {

// The steady clock never runs backwards, so the difference of two readings cannot be negative when
// the system time is changed.
double millis() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Logger& Snapshot::logger() {
  static Logger shared = Logger::getLogger("tarvine.Snapshot");
  return shared;
}

// Disposing before the reset matters to holders of a bitmap handed out earlier: they share the
// object and find it disposed.
void Snapshot::clear() {
  if (stageBitmapData) stageBitmapData->dispose();
  stageBitmapData.reset();
  lastDisplay.reset();
  stageWidth = stageHeight = 0;
  disLeft = disTop = disWidth = disHeight = scale = 0;
}

platform::BitmapDataRef Snapshot::displayShot(const std::shared_ptr<Movie>& movie, double offsetX, double offsetY,
                                              double targetWidth) {
  if (!movie || !movie->display()) {
    logger().error(0, "displayShot: no film to take a picture of");
    return nullptr;
  }
  // Without a current scene graph the stage size keeps the values of an earlier shot; the picture
  // itself does not depend on them.
  if (auto* graph = platform::SceneGraph::current()) {
    stageWidth = graph->stage()->backBufferWidth();
    stageHeight = graph->stage()->backBufferHeight();
  }

  // Measured on every call: a film root resized since the last picture, or
  // a different width asked for, gives the picture it should.
  const platform::DisplayObjectRef& d = movie->display();
  lastDisplay = d;
  platform::Rectangle b = d->getBounds(d->parent());
  // floor rounds towards negative infinity, so -0.5 becomes -1. The place is only recorded here;
  // the drawing below uses the exact b.x and b.y.
  disLeft = std::floor(b.x + offsetX);
  disTop = std::floor(b.y + offsetY);
  disWidth = std::floor(b.width);
  disHeight = std::floor(b.height);
  scale = disWidth > 0 ? targetWidth / disWidth : 0;
  // Checked as numbers first: a NaN or huge size never reaches an int.
  const double w = scale * disWidth, h = scale * disHeight;
  const double side = platform::BitmapData::kMaxSide;
  // Comparisons with NaN are false, so a NaN ends up refused. A height below one pixel is refused
  // too: 854 x 480 at width 1 gives a height of about 0.56.
  const bool usable = disWidth > 0 && disHeight > 0 && scale > 0 && w >= 1 && h >= 1 && w <= side && h <= side;
  const int width = usable ? static_cast<int>(w) : 0;
  const int height = usable ? static_cast<int>(h) : 0;
  // A refusal leaves the kept bitmap as it was, but the measurements already describe the refused
  // film.
  if (!usable || width < 1 || height < 1) {
    logger().error(0, "displayShot refused: film area", disWidth, disHeight, "target width", targetWidth);
    return nullptr;
  }

  if (!stageBitmapData || stageBitmapData->isDisposed() || stageBitmapData->width() != width ||
      stageBitmapData->height() != height) {
    if (stageBitmapData && !stageBitmapData->isDisposed()) stageBitmapData->dispose();
    stageBitmapData = platform::BitmapData::create(width, height, false, 0xFF000000);
  } else {
    stageBitmapData->fillRect(stageBitmapData->rect(), 0xFF000000);
  }

  // The film root as it stands in its parent, its frame moved to the
  // picture's corner and scaled to the width asked for.
  platform::Matrix m = d->transformationMatrix();
  // Translate comes before scale because b is in unscaled parent units: at scale 0.5 a point 100
  // to the right of b.x lands on pixel 50.
  m.translate(-b.x, -b.y);
  m.scale(scale, scale);
  // The inner block ends the painter's life before the context it draws with is destroyed.
  cairo_t* cr = cairo_create(stageBitmapData->surface());
  {
    platform::Painter painter(cr, platform::RenderWorkers::threads());
    painter.clipLocal(platform::Rectangle(0, 0, width, height));
    painter.renderWithMatrix(*d, m, 1.0);
    painter.finish();
  }
  cairo_destroy(cr);
  stageBitmapData->markDirty();
  return stageBitmapData;
}

platform::ByteArrayRef Snapshot::displayShotBytes(const Player& player, double targetWidth, const std::string& type) {
  double t0 = millis();
  platform::BitmapDataRef bitmap = displayShot(player.movie(), player.x(), player.y(), targetWidth);
  if (!bitmap) return nullptr;
  platform::ByteArrayRef bytes = encodeBitmapData(*bitmap, type);
  logger().debug("displayShotBytes cost : " + std::to_string(static_cast<long long>(millis() - t0)) + "ms");
  return bytes;
}

// The type is checked only here, so displayShotBytes has already redrawn the shared bitmap when an
// unknown type throws; a refused picture answers null before its type is looked at.
platform::ByteArrayRef Snapshot::encodeBitmapData(const platform::BitmapData& data, const std::string& type) {
  if (type == "jpeg") return platform::JPEGCodec::encode(data, JPEG_QUALITY);
  if (type == "png") return platform::PNGCodec::encode(data);
  throw std::invalid_argument("No encoder for picture type: " + type);
}

}  // namespace tarvine
