// Cost of playing sound: N voices (mono and stereo, 44.1 and 48 kHz,
// different volumes and pans, looping) mixed for a second of sound in
// device-sized pulls, against a plain loop doing the same sums over the same
// decoded samples with no voice table, lock or decoder. Two runs: the mixer
// over samples in memory (its own overhead) and over MP3 streams (what
// playing costs: decoding, resampling and mixing). Prints the time per
// second of sound, its share of real time, the ratios and the peak memory.
//
//   mixer_bench [voices] [seconds]   (default 8 10)

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/runtime/AudioMixer.h"
#include "platform/runtime/Mp3Stream.h"
#include "platform/runtime/PcmSource.h"
#include "platform/runtime/tests/ToneMp3.h"

using namespace platform;

namespace {
constexpr size_t kPull = 1024;  // frames per device callback

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

struct Voice {
  Mp3Stream::Bytes mp3;
  std::shared_ptr<const std::vector<int16_t>> samples;  // the stream decoded whole
  int channels;
  SoundTransform transform;
};

// The same sums written straight: per pull, accumulate every voice's samples
// into floats (contiguous runs up to the loop point), then clip and round.
double plainLoop(const std::vector<Voice>& voices, size_t frames, int16_t* out) {
  std::vector<float> acc(kPull * 2);
  std::vector<size_t> next(voices.size(), 0);
  auto start = std::chrono::steady_clock::now();
  for (size_t done = 0; done < frames; done += kPull) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (size_t v = 0; v < voices.size(); ++v) {
      const auto& voice = voices[v];
      const size_t ch = static_cast<size_t>(voice.channels);
      const size_t total = voice.samples->size() / ch;
      const int16_t* p = voice.samples->data();
      const double pan = voice.transform.pan;
      const float left = static_cast<float>(voice.transform.volume * std::min(1.0, 1 - pan));
      const float right = static_cast<float>(voice.transform.volume * std::min(1.0, 1 + pan));
      size_t& at = next[v];
      for (size_t j = 0; j < kPull;) {
        size_t k = std::min(kPull - j, total - at);
        float* a = acc.data() + 2 * j;
        if (ch == 2) {
          for (size_t i = 0; i < k; ++i) {
            a[2 * i] += static_cast<float>(p[2 * (at + i)]) * left;
            a[2 * i + 1] += static_cast<float>(p[2 * (at + i) + 1]) * right;
          }
        } else {
          for (size_t i = 0; i < k; ++i) {
            a[2 * i] += static_cast<float>(p[at + i]) * left;
            a[2 * i + 1] += static_cast<float>(p[at + i]) * right;
          }
        }
        j += k;
        at = (at + k) % total;
      }
    }
    for (size_t i = 0; i < kPull * 2; ++i) {
      float x = std::clamp(acc[i], -32768.0f, 32767.0f);
      out[i] = static_cast<int16_t>(x + (x >= 0 ? 0.5f : -0.5f));
    }
  }
  return msSince(start);
}

double mixerRun(const std::vector<Voice>& voices, bool streams, size_t frames, int16_t* out) {
  AudioMixer mixer;
  for (const auto& v : voices) {
    std::unique_ptr<AudioSource> source;
    if (streams)
      source = std::make_unique<Mp3Stream>(v.mp3);
    else
      source = std::make_unique<PcmSource>(v.channels, v.samples);
    mixer.add(std::move(source), 1000000, v.transform);
  }
  auto start = std::chrono::steady_clock::now();
  for (size_t done = 0; done < frames; done += kPull) mixer.mix(out, kPull);
  return msSince(start);
}
}  // namespace

int main(int argc, char** argv) {
  int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
  double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 10;
  const size_t frames = static_cast<size_t>(seconds * AudioMixer::kRate) / kPull * kPull;

  std::vector<Voice> voices;
  for (int v = 0; v < count; ++v) {
    int channels = v % 2 ? 2 : 1;
    auto mp3 = std::make_shared<const std::vector<uint8_t>>(
        testing_mp3::toneMp3(v % 3 ? 44100 : 48000, channels, 3000 + 100 * v, 220 + 55 * v));
    Mp3Stream whole(mp3);
    std::vector<int16_t> samples;
    std::vector<int16_t> buf(kPull * 2);
    while (size_t got = whole.read(buf.data(), kPull))
      samples.insert(samples.end(), buf.begin(), buf.begin() + static_cast<long>(got) * channels);
    voices.push_back({mp3, std::make_shared<const std::vector<int16_t>>(std::move(samples)), channels,
                      SoundTransform{0.3 + 0.05 * v, v % 3 - 1.0}});
  }
  std::vector<int16_t> out(kPull * 2);
  // Best of five rounds each, alternating.
  double pcm = 1e300, streams = 1e300, plain = 1e300;
  for (int round = 0; round < 5; ++round) {
    pcm = std::min(pcm, mixerRun(voices, false, frames, out.data()));
    streams = std::min(streams, mixerRun(voices, true, frames, out.data()));
    plain = std::min(plain, plainLoop(voices, frames, out.data()));
  }
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  auto line = [&](const char* what, double ms) {
    std::printf("%-26s %8.3f ms per second of sound (%.3f%% of real time)\n", what, ms / seconds,
                ms / seconds / 10);
  };
  std::printf("%d voices, %.0f s of sound in pulls of %zu frames\n", count, seconds, kPull);
  line("mixer over samples:", pcm);
  line("mixer over MP3 streams:", streams);
  line("plain loop over samples:", plain);
  std::printf("ratio mixer / plain loop: %.2f (samples), %.2f (MP3 streams)\n", pcm / plain, streams / plain);
  std::printf("peak memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
