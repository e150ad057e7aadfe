// Cost of recording a voice-over: N seconds of a captured tone handed to the
// recorder's MP3 writer in device-sized blocks (a copy per block, the
// writer's own queue and thread, LAME at the recorder's settings, the file
// completed), against bare LAME encoding the same samples with the same
// settings into a file in one loop. Prints the time per second of sound,
// its share of real time and the ratio.
//
//   voice_encode_bench [seconds]   (default 60)

#include <lame/lame.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/native/Mp3FileWriter.h"
#include "platform/native/ToneSource.h"

namespace {

constexpr size_t kBlock = 1024;  // samples per capture callback

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

double writerRun(const std::vector<int16_t>& samples, const std::string& path) {
  platform::native::Mp3FileWriter writer;
  writer.setFilePath(path);
  const auto t = std::chrono::steady_clock::now();
  if (!writer.createFile().empty()) std::exit(1);
  for (size_t at = 0; at < samples.size(); at += kBlock)
    writer.write(samples.data() + at, std::min(kBlock, samples.size() - at));
  if (!writer.completeFile().empty()) std::exit(1);
  return msSince(t);
}

double bareRun(const std::vector<int16_t>& samples, const std::string& path) {
  const auto t = std::chrono::steady_clock::now();
  lame_t lame = lame_init();
  lame_set_num_channels(lame, 1);
  lame_set_in_samplerate(lame, 44100);
  lame_set_out_samplerate(lame, 44100);
  lame_set_brate(lame, platform::native::Mp3FileWriter::kBitRate);
  lame_set_mode(lame, JOINT_STEREO);
  lame_set_quality(lame, platform::native::Mp3FileWriter::kQuality);
  lame_init_params(lame);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::vector<unsigned char> out(kBlock + kBlock / 4 + 7200);
  for (size_t at = 0; at < samples.size(); at += kBlock) {
    const int n = static_cast<int>(std::min(kBlock, samples.size() - at));
    const int bytes = lame_encode_buffer(lame, samples.data() + at, samples.data() + at, n, out.data(),
                                         static_cast<int>(out.size()));
    if (bytes > 0) std::fwrite(out.data(), 1, static_cast<size_t>(bytes), f);
  }
  const int bytes = lame_encode_flush(lame, out.data(), static_cast<int>(out.size()));
  if (bytes > 0) std::fwrite(out.data(), 1, static_cast<size_t>(bytes), f);
  std::fclose(f);
  lame_close(lame);
  return msSince(t);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
  std::vector<int16_t> samples(static_cast<size_t>(seconds * 44100));
  platform::native::ToneSource(440).fill(samples.data(), samples.size());
  const auto dir = std::filesystem::temp_directory_path();
  const std::string a = (dir / "voice_encode_bench_writer.mp3").string();
  const std::string b = (dir / "voice_encode_bench_bare.mp3").string();
  double writer = 1e300, bare = 1e300;
  for (int round = 0; round < 3; ++round) {
    writer = std::min(writer, writerRun(samples, a));
    bare = std::min(bare, bareRun(samples, b));
  }
  std::printf("voice encode, %.0f s of sound in %zu-sample blocks (best of 3)\n", seconds, kBlock);
  std::printf("  recorder writer: %8.2f ms per s of sound (%.2f%% of real time)\n", writer / seconds,
              writer / seconds / 10);
  std::printf("  bare LAME:       %8.2f ms per s of sound (%.2f%% of real time)\n", bare / seconds, bare / seconds / 10);
  std::printf("  ratio writer / bare: %.2f\n", writer / bare);
  std::filesystem::remove(a);
  std::filesystem::remove(b);
  return 0;
}
