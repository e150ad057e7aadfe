/*
 * Makes the player tests' input by running the ffmpeg command and keeping the clips in the test
 * output folder. testVideo() remembers what it has made, so a clip is encoded once per process,
 * while referenceFrames() decodes again on each call. A command that fails throws, which fails the
 * test that asked for it.
 */
#include "platform/sdk/tests/TestVideo.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include <unistd.h>

namespace platform::sdk::testing {

namespace {
std::string outputDir() {
  std::string dir = std::string(ANIMORA_TEST_OUTPUT_DIR) + "/videos";
  std::filesystem::create_directories(dir);
  return dir;
}

void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}
}  // namespace

const TestVideo& testVideo(int width, int height, int fps, double seconds) {
  // Map entries do not move, so the returned references stay valid as more clips are added.
  static std::map<std::string, TestVideo> made;
  // 160 by 90 at 25 fps for 2 seconds gives the key 160x90@25-2.000000.
  std::string key = std::to_string(width) + "x" + std::to_string(height) + "@" + std::to_string(fps) + "-" +
                    std::to_string(seconds);
  auto found = made.find(key);
  if (found != made.end()) return found->second;
  TestVideo video{outputDir() + "/testsrc-" + key + ".mp4", width, height, fps, seconds};
  // Test processes run side by side: each writes its own file and renames it into place.
  const std::string part = video.path + "." + std::to_string(::getpid()) + ".mp4";
  char command[1024];
  std::snprintf(command, sizeof command,
                "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=%dx%d:rate=%d:duration=%g "
                "-f lavfi -i sine=frequency=440:duration=%g -c:v libx264 -pix_fmt yuv420p -g 12 "
                "-c:a aac -shortest -movflags +faststart '%s'",
                width, height, fps, seconds, seconds, part.c_str());
  run(command);
  std::filesystem::rename(part, video.path);
  return made.emplace(key, video).first->second;
}

std::vector<std::vector<uint8_t>> referenceFrames(const TestVideo& video) {
  std::string raw = video.path + "." + std::to_string(::getpid()) + ".bgra";
  run("ffmpeg -nostdin -loglevel error -y -i '" + video.path +
      "' -sws_flags bilinear -f rawvideo -pix_fmt bgra '" + raw + "'");
  std::ifstream in(raw, std::ios::binary);
  // Four bytes a pixel: 160 by 90 makes 57600 bytes a picture.
  size_t frameBytes = static_cast<size_t>(video.width) * video.height * 4;
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint8_t> frame(frameBytes);
  // A short read at the end stops the loop, so a partial picture is not kept.
  while (in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frameBytes))) {
    frames.push_back(frame);
  }
  std::filesystem::remove(raw);
  return frames;
}

std::string brokenVideo() {
  std::string path = outputDir() + "/broken-" + std::to_string(::getpid()) + ".mp4";
  std::ofstream(path) << "this is not a video file, only some text with an mp4 name";
  return path;
}

double meanDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  double sum = 0;
  size_t count = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i % 4 == 3) continue;  // alpha
    sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    ++count;
  }
  // Eight bytes count as six values; an empty run gives 0 instead of dividing by zero.
  return count ? sum / count : 0;
}

}  // namespace platform::sdk::testing
