#pragma once
// A generated or stored sound that stands in for a microphone: fills blocks
// of 16-bit mono samples at 44,100 per second, one after another. A source
// that has run out fills silence.

#include <cstddef>
#include <cstdint>

namespace platform::native {

class SampleSource {
 public:
  virtual ~SampleSource() = default;
  virtual void fill(int16_t* out, size_t count) = 0;
};

}  // namespace platform::native
