/*
 * Turns MP3 bytes into a playable sound and starts playbacks of it. Loading copies the bytes into
 * an immutable shared buffer and measures its length, which play() then hands to a new channel on
 * each call. The channel gets a decoder over that same buffer when the output takes voices, and it
 * is begun either way, so its clock and completion do not depend on a decoder.
 */
#include "platform/runtime/Sound.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/AudioOutput.h"
#include "platform/runtime/Mp3Stream.h"

namespace platform {

const ClassInfo& Sound::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Sound>("Sound", &EventDispatcher::staticClassInfo())
                                    .custom("length", [](const Sound& s) { return Value(s.length()); })
                                    .build();
  return info;
}

double Sound::mp3Length(const uint8_t* data, size_t size) { return Mp3Stream::lengthMs(data, size); }

void Sound::loadCompressedDataFromByteArray(ByteArray& bytes, size_t length) {
  size_t n = std::min(length, bytes.bytesAvailable());
  const uint8_t* p = bytes.data() + bytes.position();
  // New bytes, not a change to the old: channels still playing keep theirs.
  mp3_ = std::make_shared<const std::vector<uint8_t>>(p, p + n);
  bytes.setPosition(bytes.position() + n);
  length_ = mp3Length(mp3_->data(), mp3_->size());
}

std::shared_ptr<SoundChannel> Sound::play(double startTime, int loops, const SoundTransform* transform) {
  auto channel =
      std::make_shared<SoundChannel>(length_, startTime, loops, transform ? *transform : SoundTransform{});
  auto& output = AudioOutput::main();
  std::unique_ptr<AudioSource> source;
  // startTime < length_ is false for NaN too.
  if (startTime < length_ && output.takesVoices()) {
    auto startFrame = static_cast<size_t>(std::llround(std::max(0.0, startTime) * AudioMixer::kRate / 1000.0));
    auto stream = std::make_unique<Mp3Stream>(mp3_, startFrame);
    // A stream that is not ok leaves source null, and begin() then starts the timer without a
    // voice.
    if (stream->ok()) source = std::move(stream);
  }
  channel->begin(std::move(source), output.mixer());
  return channel;
}

}  // namespace platform
