/*
 * Serves in-memory samples block by block through a cursor counted in frames; each read copies
 * whole frames and moves the cursor on.
 */
#include "platform/runtime/PcmSource.h"

#include <algorithm>
#include <cstring>

namespace platform {

PcmSource::PcmSource(int channels, Samples samples, size_t startFrame)
    : channels_(channels == 2 ? 2 : 1),
      samples_(samples ? std::move(samples) : std::make_shared<const std::vector<int16_t>>()),
      frames_(samples_->size() / static_cast<size_t>(channels_)),
      start_(std::min(startFrame, frames_)),
      next_(start_) {}

size_t PcmSource::read(int16_t* out, size_t frames) {
  // Since next_ stays within frames_, the subtraction cannot wrap, and at the end it gives 0.
  size_t n = std::min(frames, frames_ - next_);
  if (n == 0) return 0;
  const size_t ch = static_cast<size_t>(channels_);
  std::memcpy(out, samples_->data() + next_ * ch, n * ch * sizeof(int16_t));
  next_ += n;
  return n;
}

}  // namespace platform
