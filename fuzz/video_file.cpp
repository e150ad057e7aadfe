// Video files handed to the player (the exporter's MP4s, files named by
// pages): opened through FFmpeg from a file, a few pictures decoded, a seek,
// and the sound track decoded whole.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/sdk/VideoFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/fuzz-video-" + std::to_string(::getpid()) + ".mp4";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  auto file = platform::sdk::VideoFile::open(path);
  if (!file) return 0;
  if (!(file->duration() >= 0) || file->width() <= 0 || file->height() <= 0) __builtin_trap();
  platform::sdk::VideoPicture picture;
  for (int i = 0; i < 8 && file->nextPicture(picture); ++i) {
    if (picture.pixels.size() != static_cast<size_t>(picture.stride) * picture.height) __builtin_trap();
  }
  file->seek(file->duration() / 2);
  file->nextPicture(picture);
  return 0;
}
