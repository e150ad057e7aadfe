#pragma once
// An AudioSource over samples already in memory (shared, read-only), from a
// start frame.

#include <memory>
#include <vector>

#include "platform/runtime/AudioSource.h"

namespace platform {

class PcmSource : public AudioSource {
 public:
  using Samples = std::shared_ptr<const std::vector<int16_t>>;
  PcmSource(int channels, Samples samples, size_t startFrame = 0);

  int channels() const override { return channels_; }
  size_t read(int16_t* out, size_t frames) override;
  void rewind() override { next_ = start_; }
  size_t frames() const { return frames_; }

 private:
  int channels_;
  Samples samples_;
  size_t frames_;
  size_t start_;
  size_t next_;
};

}  // namespace platform
