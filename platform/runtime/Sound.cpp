#include "platform/runtime/Sound.h"

#include <algorithm>

#include "platform/runtime/AudioOutput.h"
#include "platform/runtime/Mp3Decoder.h"

namespace platform {

const ClassInfo& Sound::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Sound>("Sound", &EventDispatcher::staticClassInfo())
                                    .custom("length", [](const Sound& s) { return Value(s.length()); })
                                    .build();
  return info;
}

double Sound::mp3Length(const uint8_t* data, size_t size) { return Mp3Decoder::lengthMs(data, size); }

void Sound::loadCompressedDataFromByteArray(ByteArray& bytes, size_t length) {
  size_t n = std::min(length, bytes.bytesAvailable());
  const uint8_t* p = bytes.data() + bytes.position();
  mp3_.assign(p, p + n);
  bytes.setPosition(bytes.position() + n);
  length_ = mp3Length(mp3_.data(), mp3_.size());
  pcm_.reset();
}

const std::shared_ptr<const PcmData>& Sound::pcm() {
  if (!pcm_) pcm_ = Mp3Decoder::decode(mp3_.data(), mp3_.size());
  return pcm_;
}

std::shared_ptr<SoundChannel> Sound::play(double startTime, int loops, const SoundTransform* transform) {
  auto channel =
      std::make_shared<SoundChannel>(length_, startTime, loops, transform ? *transform : SoundTransform{});
  auto& output = AudioOutput::main();
  bool audible = length_ > 0 && startTime < length_ && output.takesVoices();
  channel->begin(audible ? pcm() : nullptr, output.mixer());
  return channel;
}

}  // namespace platform
