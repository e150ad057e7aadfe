#pragma once
// Writes captured frames as JPEG files (quality 80) on a worker thread while
// the main thread renders the next ones. Frames are written in the order they
// are given; at most kQueued wait at a time (add blocks while the queue is
// full), so memory stays bounded whatever the film's length. The first
// failure (encoding or writing) is kept and later frames are dropped.
// finish() waits until every frame given is on disk and tells whether all
// were written; the writer can then take frames again.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/runtime/BitmapData.h"

namespace kestrova::app {

class FrameWriter {
 public:
  static constexpr size_t kQueued = 4;
  static constexpr int kQuality = 80;

  FrameWriter() = default;
  ~FrameWriter();
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;

  // Queues a copy of the picture to be written to path.
  void add(const platform::BitmapData& picture, const std::string& path);
  // Waits for the queue to empty; false when a frame could not be written
  // (error() says which), true otherwise. Clears the failure.
  bool finish();
  // Records a failure of the frame at path (later frames are dropped).
  void fail(const std::string& why);
  // Drops the frames not yet written and waits for the one being written.
  void cancel();
  const std::string& error() const { return error_; }

 private:
  struct Job {
    platform::BitmapDataRef picture;
    std::string path;
  };
  void run();
  void write(const Job& job);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::string failure_;  // guarded by mutex_
  std::string error_;    // main thread only
  std::thread worker_;
};

}  // namespace kestrova::app
