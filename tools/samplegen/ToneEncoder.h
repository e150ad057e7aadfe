#pragma once
// Short MP3 tones for the sample sounds, encoded by Debian's ffmpeg run with
// an argument vector (no shell), stdin from /dev/null. The output carries no
// metadata or encoder stamps, so the same tone gives the same bytes.

#include <string>

namespace samplegen {

class ToneEncoder {
 public:
  static constexpr const char* FFMPEG = "/usr/bin/ffmpeg";

  // Writes a mono 44.1 kHz sine tone of the given frequency and length to
  // path as MP3; throws std::runtime_error when ffmpeg cannot run or fails.
  static void writeTone(const std::string& path, int frequencyHz, double seconds);
};

}  // namespace samplegen
