#pragma once
// A WAV file's sound (read by WavReader) played once from its start, then
// silence.

#include <cstdint>
#include <vector>

#include "platform/native/SampleSource.h"

namespace platform::native {

class WavSource : public SampleSource {
 public:
  explicit WavSource(std::vector<int16_t> samples);
  void fill(int16_t* out, size_t count) override;

 private:
  std::vector<int16_t> samples_;
  size_t position_ = 0;
};

}  // namespace platform::native
