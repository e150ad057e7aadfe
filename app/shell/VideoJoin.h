#pragma once
// Joins transport streams of H.264 video and AAC sound (the intro stream,
// the film's and the outro stream) into one MP4, copying the streams: each
// part's first picture is shown one frame after the previous part's last
// (presentation times without a gap or an overlap, so the video keeps its
// frame rate across the joins), its sound moved by the
// same time so that it stays in step with its pictures (later only where it
// would reach back into the previous part's sound), video first, the sound's
// ADTS frames written as the MP4 wants them.

#include <string>
#include <vector>

namespace kestrova::app {

class VideoJoin {
 public:
  VideoJoin() = delete;

  // False with why when a part cannot be read (or lacks its video or its
  // sound) or the MP4 cannot be written; a partial output is removed.
  static bool join(const std::vector<std::string>& parts, const std::string& output, std::string& why);
};

}  // namespace kestrova::app
