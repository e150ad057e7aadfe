#pragma once
// The "ffmpeg" context: one native function, "ffmpegMain", which runs one
// transcoder command line (an array of texts, without a program name) through
// ffmpeg_main on the calling thread and returns its exit code as a whole
// number. An argument that is not an array of texts runs nothing and gives 1.
// It sends no status events.

#include "bridge/native/BaseContext.h"

namespace kestrova::native {

class FFmpegContext : public BaseContext {
 public:
  static FFmpegContext& sharedManager();

 private:
  FFmpegContext();
};

}  // namespace kestrova::native
