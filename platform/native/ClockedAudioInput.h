#pragma once
// A sound input without a device: a SampleSource (a tone, a WAV file) read
// at the pace of the main run loop's clock, so a recording lasts exactly as
// long as the clock moved (the host's real clock, a test's manual one).
// Every kIntervalMs the samples due since start are delivered on the main
// thread; stop delivers the rest up to the clock's now. Held by a
// std::shared_ptr (its timer is bound to it).

#include <cstdint>
#include <memory>

#include "platform/core/RunLoop.h"
#include "platform/native/AudioInput.h"
#include "platform/native/SampleSource.h"

namespace platform::native {

class ClockedAudioInput : public AudioInput, public std::enable_shared_from_this<ClockedAudioInput> {
 public:
  static constexpr double kIntervalMs = 20;

  explicit ClockedAudioInput(std::unique_ptr<SampleSource> source);
  ~ClockedAudioInput() override;

  [[nodiscard]] std::string start(PcmReceiver& receiver) override;
  void stop() override;
  bool isRunning() const override { return receiver_ != nullptr; }
  // Samples delivered since the last start.
  uint64_t delivered() const { return delivered_; }

 private:
  void deliverDue();

  std::unique_ptr<SampleSource> source_;
  PcmReceiver* receiver_ = nullptr;
  double startMs_ = 0;
  uint64_t delivered_ = 0;
  RunLoop::Id timer_ = 0;
};

}  // namespace platform::native
