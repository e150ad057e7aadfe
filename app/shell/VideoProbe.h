#pragma once
// Reads a video file's streams back (libavformat): the first video stream's
// codec, size and frame rate, the first audio stream's codec, sample rate and
// channels, and the file's duration. Used to check an exported MP4 before its
// path is reported.

#include <string>

namespace kestrova::app {

class VideoProbe {
 public:
  struct Info {
    bool readable = false;
    std::string error;       // why it is not readable
    std::string videoCodec;  // "h264", ...; empty without a video stream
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
};

}  // namespace kestrova::app
