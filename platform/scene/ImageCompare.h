#pragma once
// Comparing rendered pictures with reference pictures in tests.
//
// imagesMatch: same size, and at most maxBadFraction of the pixels have a
// channel (of the unmultiplied ARGB colour) differing by more than
// channelTolerance; *why says what differed.
//
// matchesReference: writes `actual` to outputPath (a PNG under the build
// folder, for a person to open), then compares it with the reference PNG.
// When the reference does not exist and ANIMORA_UPDATE_REFERENCES is set in
// the environment, the actual picture becomes the reference.

#include <string>

#include "platform/runtime/BitmapData.h"

namespace platform {

bool imagesMatch(const BitmapData& a, const BitmapData& b, int channelTolerance, double maxBadFraction,
                 std::string* why = nullptr);

bool matchesReference(const BitmapData& actual, const std::string& referencePath,
                      const std::string& outputPath, int channelTolerance, double maxBadFraction,
                      std::string* why = nullptr);

}  // namespace platform
