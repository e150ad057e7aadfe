#pragma once
// Encodes a film's sound to AAC (44100 Hz stereo) on its own thread, ahead
// of the pictures it goes with, so that the video encoder only copies it.
//
// - start() opens the encoder (its parameters are known from then on), makes
//   the named pipe the sound arrives through (raw 16-bit stereo PCM at
//   44100 Hz, written by a transcoder run; none: silence) and starts the
//   thread, which encodes the sound as it arrives.
// - ended() tells how the run that writes the pipe ended; call it when the
//   run returns, whatever happened (and with no pipe, at once).
// - After the sound the thread encodes silence as far as takeUntil asks: the
//   sound is padded to the pictures' length and the caller cuts it by taking
//   packets only up to their end.
// - Packets have timestamps in samples from 0 (the encoder's priming frame
//   moves the sound by its 1024 samples).
// - take() moves out the packets that are ready and start before a sample,
//   without waiting; takeUntil() waits until the sound reaches that sample.
//
// Packets taken belong to the caller (av_packet_free).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <string>
#include <thread>
#include <vector>

struct AVCodecContext;
struct AVCodecParameters;
struct AVPacket;

namespace kestrova::app {

class SoundStream {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;

  SoundStream();
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  // Opens the encoder, makes the pipe at pcmPipe ("": no sound, silence)
  // and starts the thread; false with why when it cannot.
  bool start(const std::string& pcmPipe, std::string& why);
  // The encoder's parameters (codec, rate, channels, its global header).
  bool parameters(AVCodecParameters* out) const;
  // The run writing the pipe ended, having made the sound or not (any thread).
  void ended(bool made);

  // Moves into out the packets ready now that start before `sample`.
  void take(std::vector<AVPacket*>& out, int64_t sample);
  // Waits until every packet starting before `sample` is made and moves
  // them into out; false (why says so) when the sound failed or stopped.
  bool takeUntil(std::vector<AVPacket*>& out, int64_t sample, std::string& why);
  // Ends the thread and wakes a takeUntil (packets not taken are dropped).
  // Closing the pipe while the run still writes makes its writes fail:
  // abandoned() then tells that its end is not the sound's failure.
  // Any thread; the encoder's parameters stay.
  void stop();
  bool abandoned();

 private:
  enum class Sound { Pending, Made, Failed };
  void run();
  // Reads the pipe into samples until a frame is full or the sound ends;
  // the bytes read, or -1 when the thread must stop.
  ssize_t readFrame(uint8_t* into, size_t size);
  void wake();
  // Encodes one frame of samples (null: flush); false on an encoder failure.
  bool encode(const int16_t* samples, int count);
  void takeLocked(std::vector<AVPacket*>& out, int64_t sample);

  AVCodecContext* codec_ = nullptr;
  int64_t sent_ = 0;  // the thread's: samples given to the encoder
  std::string pipe_;
  int fd_ = -1;
  int wakeFd_ = -1;
  bool pipeEnded_ = false;  // the thread's: the writer has gone
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Sound sound_ = Sound::Pending;      // guarded by mutex_
  bool stopping_ = false;             // guarded by mutex_
  bool abandoned_ = false;            // guarded by mutex_
  std::string error_;                 // guarded by mutex_
  int64_t wanted_ = 0;                // guarded by mutex_: samples asked for
  int64_t made_ = 0;                  // guarded by mutex_: samples covered by packets made
  std::deque<AVPacket*> packets_;     // guarded by mutex_
};

}  // namespace kestrova::app
