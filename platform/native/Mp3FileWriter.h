#pragma once
// Writes captured sound into an MP3 file with LAME: one input channel,
// 44,100 samples per second in and out, 32 kbit/s, joint-stereo mode
// (LAME makes it mono for one channel), quality 7. createFile makes the file
// empty (replacing what was there); the samples handed to write (from the
// capture thread) are encoded and written on the writer's own serial queue;
// completeFile waits for them, flushes the encoder and closes the file.
//
// Failures answer an error text (empty on success). A write or encoding
// failure is kept and reported by completeFile, which then removes the file:
// a failed recording never leaves a file that reads as a good one.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/native/SerialQueue.h"

struct lame_global_struct;

namespace platform::native {

class Mp3FileWriter {
 public:
  static constexpr int kBitRate = 32;  // kbit/s
  static constexpr int kQuality = 7;   // LAME's 0 (best) to 9 (fastest)

  Mp3FileWriter() = default;
  ~Mp3FileWriter();
  Mp3FileWriter(const Mp3FileWriter&) = delete;
  Mp3FileWriter& operator=(const Mp3FileWriter&) = delete;

  void setFilePath(const std::string& path) { filePath_ = path; }
  const std::string& filePath() const { return filePath_; }

  [[nodiscard]] std::string createFile();
  // Capture thread; ignored while no file is open.
  void write(const int16_t* samples, size_t count);
  [[nodiscard]] std::string completeFile();
  bool isOpen() const { return file_ != nullptr; }
  // Samples encoded into the open (or last) file.
  uint64_t samplesWritten() const { return samplesWritten_; }

 private:
  void encode(const int16_t* samples, size_t count);
  void fail(const std::string& error);
  void closeEncoder();

  std::string filePath_;
  std::FILE* file_ = nullptr;
  lame_global_struct* lame_ = nullptr;
  std::mutex errorMutex_;
  std::string error_;
  std::atomic<uint64_t> samplesWritten_{0};
  SerialQueue queue_;
};

}  // namespace platform::native
