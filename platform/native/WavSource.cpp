/*
 * Hands out the samples in order and pads with zeros, so fill() writes count values each time;
 * position_ never exceeds the sample count, so the subtraction cannot wrap.
 */
#include "platform/native/WavSource.h"

#include <algorithm>

namespace platform::native {

WavSource::WavSource(std::vector<int16_t> samples) : samples_(std::move(samples)) {}

void WavSource::fill(int16_t* out, size_t count) {
  const size_t take = std::min(count, samples_.size() - position_);
  std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(position_), take, out);
  std::fill(out + take, out + count, int16_t{0});
  position_ += take;
}

}  // namespace platform::native
