#pragma once
// Reads a video file's streams back (libavformat): the first video stream's
// codec, profile, size and frame rate, the first audio stream's codec, sample
// rate and channels, and the file's duration. Used to check an exported MP4
// before its path is reported. pictureTimes reads every picture's
// presentation time.

#include <string>
#include <vector>

namespace kestrova::app {

class VideoProbe {
 public:
  struct Info {
    bool readable = false;
    std::string error;       // why it is not readable
    std::string videoCodec;  // "h264", ...; empty without a video stream
    std::string videoProfile;  // "Constrained Baseline", "High", ...
    bool reordered = false;    // pictures are stored out of display order (B-frames)
    int width = 0;
    int height = 0;
    double frameRate = 0;    // frames per second
    std::string audioCodec;  // "aac", ...; empty without an audio stream
    int sampleRate = 0;
    int channels = 0;
    double duration = 0;  // seconds
  };

  VideoProbe() = delete;
  static Info probe(const std::string& path);
  // The presentation times of the first video stream's pictures, in seconds
  // and in display order; empty when the file cannot be read.
  static std::vector<double> pictureTimes(const std::string& path);
};

}  // namespace kestrova::app
