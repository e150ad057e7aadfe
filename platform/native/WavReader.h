#pragma once
// Reads a WAV file's bytes (RIFF "WAVE" with a "fmt " and a "data" chunk;
// integer PCM of 8, 16, 24 or 32 bits, plain or extensible, 1 to 16
// channels, 1,000 to 384,000 samples per second) into the recorder's format:
// 16-bit mono at 44,100 per second (channels averaged, the rate changed by
// linear interpolation). Anything else, truncated headers, or a sound
// longer than kMaxSeconds answers nothing; sizes are checked before
// anything is allocated. A data chunk that runs past the end of the bytes
// is read as far as whole frames go.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::native {

class WavReader {
 public:
  static constexpr double kMaxSeconds = 600;

  WavReader() = delete;

  [[nodiscard]] static std::optional<std::vector<int16_t>> read(const uint8_t* data, size_t size);
};

}  // namespace platform::native
