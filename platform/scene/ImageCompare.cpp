/*
 * Compares pictures pixel by pixel and keeps the rendered result on disk for inspection.
 * matchesReference stores the actual picture first, then either adopts it as the reference or
 * loads the stored one and leaves the decision to imagesMatch. The optional why text is filled on
 * success as well as on failure.
 */
#include "platform/scene/ImageCompare.h"

#include <cstdlib>
#include <filesystem>

#include "platform/runtime/PNGCodec.h"

namespace platform {

bool imagesMatch(const BitmapData& a, const BitmapData& b, int channelTolerance, double maxBadFraction,
                 std::string* why) {
  if (a.width() != b.width() || a.height() != b.height()) {
    if (why)
      *why = "size " + std::to_string(a.width()) + "x" + std::to_string(a.height()) + " differs from " +
             std::to_string(b.width()) + "x" + std::to_string(b.height());
    return false;
  }
  long bad = 0;
  int worst = 0, worstX = 0, worstY = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      uint32_t p = a.getPixel32(x, y), q = b.getPixel32(x, y);
      // A pixel's difference is its largest channel difference, alpha included: 0xff102030 against
      // 0xff102530 gives 5, and the pixel counts once however many channels are off.
      int diff = 0;
      for (int shift = 0; shift < 32; shift += 8)
        diff = std::max(
            diff, std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((q >> shift) & 0xff)));
      if (diff > channelTolerance) ++bad;
      // Strictly greater keeps the first pixel in row order among equals; identical pictures
      // report 0 at (0, 0).
      if (diff > worst) {
        worst = diff;
        worstX = x;
        worstY = y;
      }
    }
  double fraction = static_cast<double>(bad) / (static_cast<double>(a.width()) * a.height());
  // The limit itself passes: 50 bad pixels in 100x100 give 0.005, which a maxBadFraction of 0.005
  // accepts.
  bool ok = fraction <= maxBadFraction;
  if (why)
    *why = std::to_string(bad) + " pixels (" + std::to_string(fraction * 100) + "%) differ by more than " +
           std::to_string(channelTolerance) + "; largest difference " + std::to_string(worst) + " at (" +
           std::to_string(worstX) + ", " + std::to_string(worstY) + ")";
  return ok;
}

bool matchesReference(const BitmapData& actual, const std::string& referencePath,
                      const std::string& outputPath, int channelTolerance, double maxBadFraction,
                      std::string* why) {
  std::filesystem::create_directories(std::filesystem::path(outputPath).parent_path());
  PNGCodec::writeFile(actual, outputPath);
  if (!std::filesystem::exists(referencePath)) {
    // Reached only when no reference exists, so setting the variable does not replace references
    // that are already there.
    if (std::getenv("ANIMORA_UPDATE_REFERENCES")) {
      std::filesystem::create_directories(std::filesystem::path(referencePath).parent_path());
      PNGCodec::writeFile(actual, referencePath);
      if (why) *why = "reference written: " + referencePath;
      return true;
    }
    if (why) *why = "no reference picture " + referencePath + " (actual written to " + outputPath + ")";
    return false;
  }
  auto reference = PNGCodec::readFile(referencePath);
  std::string detail;
  bool ok = imagesMatch(actual, *reference, channelTolerance, maxBadFraction, &detail);
  if (why) *why = detail + " (actual: " + outputPath + ", reference: " + referencePath + ")";
  return ok;
}

}  // namespace platform
