#pragma once
// A sine tone of one frequency (Hz) at a fixed amplitude (0 to 1 of full
// scale), continuous from block to block.

#include "platform/native/SampleSource.h"

namespace platform::native {

class ToneSource : public SampleSource {
 public:
  explicit ToneSource(double frequency, double amplitude = 0.5);
  void fill(int16_t* out, size_t count) override;
  double frequency() const { return frequency_; }

 private:
  double frequency_;
  double amplitude_;
  double phase_ = 0;  // radians, kept within [0, 2*pi)
};

}  // namespace platform::native
