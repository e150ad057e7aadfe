#pragma once
// MP3 bytes played as an AudioSource: mpg123 decodes them a little at a time
// (on the output's thread) and a linear resampler brings them to
// AudioMixer::kRate, from a start frame (counted at that rate) to the end.
// Memory stays bounded whatever the sound's length: one decoder and a window
// of a few thousand frames; the bytes are shared with the Sound.
//
// Opening and the first seek happen in the constructor (main thread); read()
// and rewind() allocate nothing. Bytes that hold no MP3 frames give a stream
// that is not ok() and reads nothing. lengthMs() scans the frames of MP3
// bytes without decoding them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runtime/AudioSource.h"

struct mpg123_handle_struct;

namespace platform {

class Mp3Stream : public AudioSource {
 public:
  using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

  Mp3Stream(Bytes mp3, size_t startFrame = 0);
  ~Mp3Stream() override;
  Mp3Stream(const Mp3Stream&) = delete;
  Mp3Stream& operator=(const Mp3Stream&) = delete;

  bool ok() const { return handle_ != nullptr; }
  // The source's own rate and channel count (channels() is the same).
  long sourceRate() const { return rate_; }
  int channels() const override { return channels_; }
  size_t read(int16_t* out, size_t frames) override;
  void rewind() override;

  // Length in ms of MP3 data (0 when it holds no frames).
  static double lengthMs(const uint8_t* data, size_t size);

  struct Memory {  // the reader callbacks' view of the bytes
    const uint8_t* data;
    size_t size;
    size_t pos;
  };

 private:
  void seek(uint64_t frame);
  void fill();

  Bytes mp3_;
  Memory memory_;
  mpg123_handle_struct* handle_ = nullptr;
  long rate_ = 0;
  int channels_ = 1;
  uint64_t start_;
  // Output position: the next frame and where it falls in the source, as a
  // whole source frame and a fraction in 1/kRate.
  uint64_t next_ = 0;
  uint64_t sourceFrame_ = 0;
  uint64_t phase_ = 0;
  // Decoded source frames [windowBase_, windowBase_ + windowFrames_).
  std::vector<int16_t> window_;
  uint64_t windowBase_ = 0;
  size_t windowFrames_ = 0;
  bool ended_ = false;
};

}  // namespace platform
