#pragma once
// Test material: MP3 sine tones encoded in memory with LAME, with the
// encoder's info tag (so mpg123 gives the exact sample count back).
// Deterministic: the same tone gives the same bytes.

#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace testing_mp3 {

constexpr double kToneAmplitude = 10000;

// `ms` of a sine at `hz` and `rate`; with two channels the right side is the
// left one inverted.
inline std::vector<uint8_t> toneMp3(int rate, int channels, double ms, double hz = 441) {
  lame_t gf = lame_init();
  lame_set_in_samplerate(gf, rate);
  lame_set_out_samplerate(gf, rate);
  lame_set_num_channels(gf, channels);
  lame_set_mode(gf, channels == 1 ? MONO : STEREO);
  lame_set_brate(gf, 128);
  lame_set_bWriteVbrTag(gf, 1);
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    throw std::runtime_error("lame_init_params failed");
  }
  const int frames = static_cast<int>(std::lround(ms * rate / 1000.0));
  std::vector<short> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    left[static_cast<size_t>(i)] =
        static_cast<short>(std::lround(kToneAmplitude * std::sin(2 * M_PI * hz * i / rate)));
    right[static_cast<size_t>(i)] = static_cast<short>(-left[static_cast<size_t>(i)]);
  }
  std::vector<uint8_t> out(static_cast<size_t>(frames) * 5 / 4 + 7200 + 16384);
  int n = lame_encode_buffer(gf, left.data(), channels == 2 ? right.data() : left.data(), frames, out.data(),
                             static_cast<int>(out.size()));
  if (n < 0) throw std::runtime_error("lame_encode_buffer failed");
  int m = lame_encode_flush(gf, out.data() + n, static_cast<int>(out.size()) - n);
  if (m < 0) throw std::runtime_error("lame_encode_flush failed");
  out.resize(static_cast<size_t>(n + m));
  // The info tag replaces the placeholder frame LAME wrote first.
  uint8_t tag[2880];
  size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
  if (tagSize > 0 && tagSize <= out.size()) std::memcpy(out.data(), tag, tagSize);
  lame_close(gf);
  return out;
}

}  // namespace testing_mp3
