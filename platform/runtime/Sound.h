#pragma once
// A sound made from MP3 bytes (scanned with mpg123 for its length). Playing
// it returns a SoundChannel timed by the main run loop; when the audio output
// takes voices (AudioOutput), the channel also streams the bytes, shared with
// the sound, through the mixer (decoded as it plays, never whole).

#include <memory>
#include <vector>

#include "platform/core/ByteArray.h"
#include "platform/core/EventDispatcher.h"
#include "platform/runtime/SoundChannel.h"
#include "platform/runtime/SoundTransform.h"

namespace platform {

class Sound : public EventDispatcher {
  PLATFORM_OBJECT(Sound)
 public:
  Sound() = default;

  // Takes `length` bytes from the array's position (all available when
  // larger). Data that holds no MP3 frames gives a sound of length 0.
  void loadCompressedDataFromByteArray(ByteArray& bytes, size_t length);
  // Length in milliseconds.
  double length() const { return length_; }
  size_t bytesTotal() const { return mp3_->size(); }

  std::shared_ptr<SoundChannel> play(double startTime = 0, int loops = 0,
                                     const SoundTransform* transform = nullptr);

  // Length in ms of MP3 data (0 when it holds no frames).
  static double mp3Length(const uint8_t* data, size_t size);

 private:
  std::shared_ptr<const std::vector<uint8_t>> mp3_ = std::make_shared<const std::vector<uint8_t>>();
  double length_ = 0;
};

}  // namespace platform
