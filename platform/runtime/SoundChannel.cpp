#include "platform/runtime/SoundChannel.h"
#include "platform/core/MethodBind.h"

#include <algorithm>
#include <cmath>

namespace platform {

const ClassInfo& SoundChannel::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<SoundChannel>("SoundChannel", &EventDispatcher::staticClassInfo())
          .custom("position", [](const SoundChannel& c) { return Value(c.position()); })
          .method("stop", platform::bindMethod(&SoundChannel::stop))
          .build();
  return info;
}

SoundChannel::SoundChannel(double length, double startTime, int loops, SoundTransform transform)
    : soundTransform(transform),
      length_(std::max(0.0, length)),
      start_(std::max(0.0, startTime)),
      loops_(std::max(0, loops)) {}

// A playing channel is held by its own timer, so it is only destroyed once
// that timer has fired or is being dropped (clearTimer, RunLoop::reset):
// there is no timer left to clear here, only the voice.
SoundChannel::~SoundChannel() { releaseVoice(); }

void SoundChannel::begin(std::unique_ptr<AudioSource> source, std::shared_ptr<AudioMixer> mixer) {
  if (source && mixer) {
    voiceId_ = mixer->add(std::move(source), loops_, soundTransform);
    if (voiceId_ != 0) mixer_ = std::move(mixer);
  }
  auto& loop = RunLoop::main();
  startedAt_ = loop.now();
  playing_ = true;
  double pass = std::max(0.0, length_ - start_);
  double total = pass * (loops_ + 1);
  // The timer holds the channel, as the runtime keeps a playing channel alive.
  auto self = std::static_pointer_cast<SoundChannel>(shared_from_this());
  timer_ = loop.setTimeout(total, [self] {
    self->timer_ = 0;
    self->complete();
  });
}

double SoundChannel::position() const {
  if (!playing_) return stoppedPosition_;
  double pass = length_ - start_;
  if (pass <= 0) return start_;
  double elapsed = RunLoop::main().now() - startedAt_;
  return start_ + std::fmod(std::max(0.0, elapsed), pass);
}

void SoundChannel::stop() {
  if (!playing_) return;
  stoppedPosition_ = position();
  playing_ = false;
  releaseVoice();
  if (timer_) RunLoop::main().clearTimer(timer_);
  timer_ = 0;
}

void SoundChannel::releaseVoice() {
  if (mixer_ && voiceId_ != 0) mixer_->remove(voiceId_);
  mixer_.reset();
  voiceId_ = 0;
}

void SoundChannel::complete() {
  if (!playing_) return;
  playing_ = false;
  stoppedPosition_ = std::max(start_, length_);
  releaseVoice();
  dispatchEventWith(SOUND_COMPLETE);
}

}  // namespace platform
