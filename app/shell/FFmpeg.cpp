/*
 * Builds argument lists for the transcoder and runs each through run(), whose exit code is handed
 * back unchanged. The operations that clear their output first ignore what deleteFile() answers,
 * because "-y" lets the command overwrite a file that is still there. mp3Clean leaves an older
 * output to "-y" alone.
 */
#include "app/shell/FFmpeg.h"

#include <filesystem>
#include <system_error>

#include "app/shell/NativeBridge.h"
#include "platform/core/Value.h"

namespace kestrova::app {

namespace fs = std::filesystem;

namespace {
std::string number(double v) {
  return platform::Value::numberToString(v);
}
}  // namespace

int FFmpeg::run(const std::vector<std::string>& args) {
  return NativeBridge::transcoder()->ffmpegMain(args);
}

bool FFmpeg::deleteFile(const std::string& path) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link still counts as existing and is
  // removed; a check that follows links would report nothing there and leave it in place.
  if (!fs::exists(fs::symlink_status(path, ec))) return true;
  fs::remove(path, ec);
  return !ec;
}

int FFmpeg::mp3CreateEmpty(double seconds, int channels, const std::string& output) {
  deleteFile(output);
  return run({"-y", "-t", number(seconds), "-loop", "-i", "-lavfi", "aevalsrc=0", "-ac",
              std::to_string(channels), "-c:a", "libmp3lame", output});
}

int FFmpeg::mp3Concat(const tarvine::Mp3ConcatParam& param, const std::string& output) {
  deleteFile(output);
  return run(param.getParams(output));
}

int FFmpeg::mp3Slice(const std::string& input, double start, double length, const std::string& output) {
  deleteFile(output);
  return run({"-y", "-i", input, "-ss", number(start), "-t", number(length), "-acodec", "copy", output});
}

int FFmpeg::mp3Merge(const std::string& first, const std::string& second, const std::string& output) {
  deleteFile(output);
  return run({"-y", "-i", first, "-i", second, "-filter_complex", kMergeFilter, output});
}

int FFmpeg::mp3Format(const std::string& input, int channels, const std::string& output) {
  deleteFile(output);
  return run({"-y", "-i", input, "-ac", std::to_string(channels), "-c:a", "libmp3lame", output});
}

int FFmpeg::mp3Clean(const std::string& input, const std::string& output) {
  return run({"-y", "-i", input, "-vn", "-acodec", "copy", output});
}

}  // namespace kestrova::app
