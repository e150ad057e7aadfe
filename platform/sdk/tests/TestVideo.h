#pragma once
// Small MP4 files made at test time with Debian's ffmpeg (a counting test
// picture with a tone), and the same file's pictures decoded by the ffmpeg
// command into raw BGRA frames, as a reference independent of the player.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::sdk::testing {

struct TestVideo {
  std::string path;
  int width = 0;
  int height = 0;
  int fps = 0;
  double seconds = 0;
};

// Makes (once per run) an H.264/AAC MP4 of the given size, rate and length
// in the build's test-output folder.
const TestVideo& testVideo(int width, int height, int fps, double seconds);
// Every picture of the file as BGRA bytes, decoded by the ffmpeg command.
std::vector<std::vector<uint8_t>> referenceFrames(const TestVideo& video);
// Writes a file that is no video.
std::string brokenVideo();
// Mean absolute difference of two equally long byte runs (colour channels).
double meanDifference(const uint8_t* a, const uint8_t* b, size_t n);

}  // namespace platform::sdk::testing
