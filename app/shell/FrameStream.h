#pragma once
// Streams a film's captured frames and its sound to an encoder that reads
// them from a named pipe (a NUT stream of raw YUV 4:2:0 pictures at the
// video's size, converted and scaled here as the encoder would, and AAC),
// so that the encoder runs while the film is still being recorded and only
// copies the sound, which a SoundStream encodes beside it.
//
// - open() makes the pipe and keeps it open for reading and writing: the
//   encoder's open never waits, and nothing written is lost before it opens.
// - add() copies a picture (the first one fixes the size) and queues it; a
//   worker muxes the queue into the pipe. At most kQueued frames wait (add
//   blocks meanwhile), so memory stays flat whatever the film's length.
// - The sound (16-bit stereo frames at 44100 Hz from the source open() is
//   given) follows the pictures as it is encoded: it may lag behind them in
//   the stream, never leads. At the end it is padded with silence to the
//   pictures' length (frames / fps) and cut there.
// - readerGone() (called when the encoder has ended) wakes a worker that
//   waits for room in the pipe; later frames are dropped.
// - finish() waits until every frame is in the pipe and the encoder has read
//   it, ends the stream and closes the pipe; false (error() says why) when a
//   frame could not be written. cancel() drops what is queued and closes.
//   Both return only once the encoder cannot wait on the pipe any longer:
//   call readerGone() from the encoder's thread when it returns.
//
// The first failure is kept; the frames after it are dropped.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/SoundStream.h"
#include "platform/runtime/BitmapData.h"

namespace kestrova::app {

class FrameStream {
 public:
  static constexpr size_t kQueued = 4;

  FrameStream();
  ~FrameStream();
  FrameStream(const FrameStream&) = delete;
  FrameStream& operator=(const FrameStream&) = delete;

  // Makes the pipe at `pipe` (replacing what is there) for frames at `fps`
  // a second of width x height pixels, with the sound read from `sound`
  // (null: silence); false with error() when it cannot.
  bool open(const std::string& pipe, int fps, int width, int height,
            std::unique_ptr<platform::AudioSource> sound);
  // Why the sound could not be made (then frames are dropped); empty while it could.
  std::string soundError() { return sound_.error(); }
  // The encoder stopped reading. Any thread.
  void readerGone();

  void add(const platform::BitmapData& picture);
  // Records a failure of the stream (later frames are dropped).
  void fail(const std::string& why);
  bool finish();
  void cancel();
  const std::string& error() const { return error_; }
  int frames() const { return added_; }

 private:
  struct Muxer;

  void run();
  void write(std::vector<uint8_t>& pixels);
  // Writes the sound's packets that start before `sample`, waiting for them when `wait`.
  void writeSound(int64_t sample, bool wait);
  // Writes all bytes to the pipe, waiting for room; false once the encoder is gone or the stream stops.
  bool writeAll(const uint8_t* data, size_t size);
  // Ends the worker (after the queue when drain, at once otherwise) and
  // closes the pipe once the encoder cannot wait on it any longer.
  void stop(bool drain);
  void wake();

  std::string pipe_;
  int fps_ = 12;
  int videoWidth_ = 0;
  int videoHeight_ = 0;
  int fd_ = -1;
  int wakeFd_ = -1;
  std::atomic<bool> readerGone_{false};
  std::atomic<bool> stopping_{false};
  int width_ = 0;
  int height_ = 0;
  int added_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<uint8_t>> queue_;  // guarded by mutex_
  std::vector<std::vector<uint8_t>> spare_;  // guarded by mutex_: written pictures' buffers, for the next ones
  bool ending_ = false;                     // guarded by mutex_
  std::string failure_;                     // guarded by mutex_
  std::string error_;                       // caller's thread only
  SoundStream sound_;
  std::unique_ptr<Muxer> muxer_;            // worker only
  std::thread worker_;
};

}  // namespace kestrova::app
