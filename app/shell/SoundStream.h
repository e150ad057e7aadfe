#pragma once
// Encodes a film's sound to AAC (44100 Hz stereo) on its own thread, ahead
// of the pictures it goes with, so that the video encoder only copies it.
//
// - start() opens the encoder (its parameters are known from then on) and
//   starts the thread, which reads the sound (16-bit stereo frames at 44100
//   Hz; none: silence) and encodes it as fast as it can.
// - After the sound the thread encodes silence as far as takeUntil asks: the
//   sound is padded to the pictures' length and the caller cuts it by taking
//   packets only up to their end.
// - Packets have timestamps in samples from 0 (the encoder's priming frame
//   moves the sound by its 1024 samples).
// - take() moves out the packets that are ready and start before a sample,
//   without waiting; takeUntil() waits until the sound reaches that sample.
// - A sound that cannot be read (its source throws) ends the thread; error()
//   says why and takeUntil fails.
//
// Packets taken belong to the caller (av_packet_free).
//
// The encoder's settings are one list (encoderOptions), which the encoder's
// command line form (commandOptions) spells for the transcoder: a bare
// encode of the same sound does the same work.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/runtime/AudioSource.h"

struct AVCodecContext;
struct AVCodecParameters;
struct AVFrame;
struct AVPacket;

namespace kestrova::app {

class SoundStream {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;

  // The AAC encoder's options (name, value): 128 kb/s with the encoder's
  // own two-loop quantizer search (its "fast" search, measured in this
  // process, took more time and gave half the bit rate).
  static const std::vector<std::pair<std::string, std::string>>& encoderOptions();
  // The same encoder and options as the transcoder's command line takes
  // them ("-c:a" "aac" "-b:a" "128000" ...).
  static std::vector<std::string> commandOptions();

  SoundStream();
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  // Opens the encoder and starts the thread on `sound` (stereo at 44100 Hz;
  // null: silence); false with why when it cannot.
  bool start(std::unique_ptr<platform::AudioSource> sound, std::string& why);
  // The encoder's parameters (codec, rate, channels, its global header).
  bool parameters(AVCodecParameters* out) const;

  // Moves into out the packets ready now that start before `sample`.
  void take(std::vector<AVPacket*>& out, int64_t sample);
  // Waits until every packet starting before `sample` is made and moves
  // them into out; false (why says so) when the sound failed or stopped.
  bool takeUntil(std::vector<AVPacket*>& out, int64_t sample, std::string& why);
  // Why the sound could not be made; empty while it could.
  std::string error();
  // Ends the thread and wakes a takeUntil (packets not taken are dropped).
  // Any thread; the encoder's parameters stay.
  void stop();

 private:
  void run();
  // Encodes one frame of samples; false on an encoder failure.
  bool encode(const int16_t* samples, int count);
  void takeLocked(std::vector<AVPacket*>& out, int64_t sample);

  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;                      // the thread's: reused for every frame of samples
  std::unique_ptr<platform::AudioSource> sound_;  // the thread's
  int64_t sent_ = 0;                              // the thread's: samples given to the encoder
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;          // guarded by mutex_
  std::string error_;              // guarded by mutex_
  int64_t wanted_ = 0;             // guarded by mutex_: samples asked for
  int64_t made_ = 0;               // guarded by mutex_: samples covered by packets made
  std::deque<AVPacket*> packets_;  // guarded by mutex_
};

}  // namespace kestrova::app
