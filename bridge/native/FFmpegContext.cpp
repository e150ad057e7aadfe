/*
 * Turns the stage's array of texts into an argument vector, runs the transcoder with it and
 * returns the exit code as a runtime object. The call blocks the runtime's calling thread until
 * the run ends.
 */
#include "bridge/native/FFmpegContext.h"

#include <string>
#include <vector>

#include "bridge/native/FFmpegMain.h"
#include "bridge/native/NativeArgs.h"
#include "platform/core/RunLoop.h"

namespace kestrova::native {

namespace {

using platform::trace;

FREObject exitCode(int code) {
  FREObject result = nullptr;
  FRENewObjectFromInt32(code, &result);
  return result;
}

FREObject freFFmpegMain(FREContext, void*, uint32_t argc, FREObject argv[]) {
  uint32_t length = 0;
  if (argc < 1 || FREGetArrayLength(argv[0], &length) != FRE_OK) {
    trace("ffmpegMain: the argument is not an array");
    return exitCode(1);
  }
  trace("Going through the array: " + std::to_string(length));
  std::vector<std::string> texts;
  texts.reserve(length);
  for (uint32_t i = 0; i < length; ++i) {
    FREObject element = nullptr;
    std::string text;
    // All elements are checked before anything runs, so one bad element means no run at all and
    // the code 1.
    if (FREGetArrayElementAt(argv[0], i, &element) != FRE_OK || !NativeArgs::text(element, &text)) {
      trace("ffmpegMain: element " + std::to_string(i) + " is not a text; nothing run");
      return exitCode(1);
    }
    trace("Get   " + std::to_string(i) + ": " + text);
    texts.push_back(std::move(text));
  }
  // Entry 0 is the program name that ffmpeg_main skips, so the array "-i", "a.mp4" gives a count
  // of 3. The pointers are taken once texts is complete, since they point into its strings, which
  // must neither move nor change until the call returns.
  std::vector<const char*> vector{"ffmpeg_main"};
  for (const std::string& t : texts) vector.push_back(t.c_str());
  const int ret = ffmpeg_main(static_cast<int>(vector.size()), vector.data());
  trace("ffmpeg_main ret:=" + std::to_string(ret));
  return exitCode(ret);
}

}  // namespace

FFmpegContext& FFmpegContext::sharedManager() {
  static FFmpegContext* instance = nullptr;
  if (!instance) instance = new FFmpegContext();  // lives as long as the process
  return *instance;
}

FFmpegContext::FFmpegContext() { setFunctions({{"ffmpegMain", freFFmpegMain}}); }

}  // namespace kestrova::native
