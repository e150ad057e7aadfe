/*
 * Turns a sample source into a live input by handing over, on a run loop timer, as many samples as
 * the time since start calls for.
 */
#include "platform/native/ClockedAudioInput.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::native {

ClockedAudioInput::ClockedAudioInput(std::unique_ptr<SampleSource> source) : source_(std::move(source)) {}

ClockedAudioInput::~ClockedAudioInput() {
  if (timer_ != 0) RunLoop::main().clearTimer(timer_);
}

std::string ClockedAudioInput::start(PcmReceiver& receiver) {
  if (receiver_) return "the input is already running";
  receiver_ = &receiver;
  startMs_ = RunLoop::main().now();
  delivered_ = 0;
  timer_ = RunLoop::main().setInterval(kIntervalMs, callable_mp(this, &ClockedAudioInput::deliverDue));
  return {};
}

void ClockedAudioInput::stop() {
  if (!receiver_) return;
  // Delivers the samples due since the last tick. This needs receiver_, so it is cleared last.
  deliverDue();
  RunLoop::main().clearTimer(timer_);
  timer_ = 0;
  receiver_ = nullptr;
}

void ClockedAudioInput::deliverDue() {
  if (!receiver_) return;
  const double elapsedMs = std::max(0.0, RunLoop::main().now() - startMs_);
  // Counts from the start, so rounding does not add up: 25 ms gives 1102 samples, 50 ms gives
  // 2205, making the second block 1103. The small addend keeps a product just below a whole number
  // from losing a sample.
  const auto due = static_cast<uint64_t>(std::floor(elapsedMs * PcmReceiver::kSampleRate / 1000.0 + 1e-6));
  if (due <= delivered_) return;
  std::vector<int16_t> block(static_cast<size_t>(due - delivered_));
  source_->fill(block.data(), block.size());
  delivered_ = due;
  receiver_->receive(block.data(), block.size());
}

}  // namespace platform::native
