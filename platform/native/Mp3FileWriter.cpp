/*
 * Encodes captured blocks to MP3 on a serial queue and reports failures when the file is
 * completed. createFile prepares the encoder and the file, write queues copies of the samples, and
 * encode uses both on the queue. Whoever closes them drains the queue first, so no task is left
 * that needs them. The error text crosses threads and has its own mutex.
 */
#include "platform/native/Mp3FileWriter.h"

#include <lame/lame.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace platform::native {

Mp3FileWriter::~Mp3FileWriter() {
  queue_.drain();
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  closeEncoder();
}

std::string Mp3FileWriter::createFile() {
  if (file_) return "the MP3 file is already open";
  if (filePath_.empty()) return "no MP3 file path";
  {
    std::lock_guard<std::mutex> lock(errorMutex_);
    error_.clear();
  }
  samplesWritten_ = 0;
  // The encoder is set up before the file is opened, so refused settings leave an existing file at
  // the path untouched.
  lame_ = lame_init();
  if (!lame_) return "the MP3 encoder could not start";
  lame_set_num_channels(lame_, 1);
  lame_set_in_samplerate(lame_, 44100);
  lame_set_out_samplerate(lame_, 44100);
  lame_set_brate(lame_, kBitRate);
  lame_set_mode(lame_, JOINT_STEREO);
  lame_set_quality(lame_, kQuality);
  if (lame_init_params(lame_) < 0) {
    closeEncoder();
    return "the MP3 encoder refused its settings";
  }
  file_ = std::fopen(filePath_.c_str(), "wb");
  if (!file_) {
    // The text is built before closeEncoder runs, since further calls may change errno.
    std::string error = "cannot create " + filePath_ + ": " + std::strerror(errno);
    closeEncoder();
    return error;
  }
  return {};
}

void Mp3FileWriter::write(const int16_t* samples, size_t count) {
  if (!file_ || count == 0) return;
  // Copied because the caller may reuse its buffer once write returns; the shared pointer keeps
  // the copy alive until the task has run.
  auto block = std::make_shared<std::vector<int16_t>>(samples, samples + count);
  // The queue is drained before the writer or its file goes away.
  queue_.async([this, block] { encode(block->data(), block->size()); });
}

void Mp3FileWriter::encode(const int16_t* samples, size_t count) {
  {
    std::lock_guard<std::mutex> lock(errorMutex_);
    // After a failure the blocks still queued are skipped, as the recording is already lost.
    if (!error_.empty()) return;
  }
  // LAME's worst case: 1.25 * samples + 7200 bytes.
  std::vector<unsigned char> out(count + count / 4 + 7200);
  // The one input channel is passed as both left and right. A block of 1000 samples gets 1000 +
  // 250 + 7200 = 8450 bytes of room.
  const int bytes = lame_encode_buffer(lame_, samples, samples, static_cast<int>(count), out.data(),
                                       static_cast<int>(out.size()));
  if (bytes < 0) return fail("MP3 encoding failed (" + std::to_string(bytes) + ")");
  // Zero bytes is no failure: LAME holds samples back until it can put out a frame.
  if (bytes > 0 && std::fwrite(out.data(), 1, static_cast<size_t>(bytes), file_) != static_cast<size_t>(bytes))
    return fail("cannot write " + filePath_ + ": " + std::strerror(errno));
  samplesWritten_ += count;
}

void Mp3FileWriter::fail(const std::string& error) {
  std::lock_guard<std::mutex> lock(errorMutex_);
  // Keeps the first failure, which is the one completeFile reports.
  if (error_.empty()) error_ = error;
}

std::string Mp3FileWriter::completeFile() {
  if (!file_) return "no MP3 file is open";
  queue_.drain();
  std::string error;
  {
    std::lock_guard<std::mutex> lock(errorMutex_);
    error = error_;
  }
  if (error.empty()) {
    // LAME asks for 7200 bytes of room when flushing its last frames.
    unsigned char tail[7200];
    const int bytes = lame_encode_flush(lame_, tail, sizeof tail);
    if (bytes < 0)
      error = "MP3 encoding failed (" + std::to_string(bytes) + ")";
    else if (bytes > 0 && std::fwrite(tail, 1, static_cast<size_t>(bytes), file_) != static_cast<size_t>(bytes))
      error = "cannot write " + filePath_ + ": " + std::strerror(errno);
  }
  if (std::fflush(file_) != 0 && error.empty()) error = "cannot write " + filePath_ + ": " + std::strerror(errno);
  // The close comes first in the condition, so it happens even after an earlier error. Its result
  // counts because buffered data may fail to reach the disk only here.
  if (std::fclose(file_) != 0 && error.empty()) error = "cannot write " + filePath_ + ": " + std::strerror(errno);
  file_ = nullptr;
  closeEncoder();
  if (!error.empty()) {
    // Only a file this writer made is removed, never a device or the like.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(filePath_, ignored)) std::filesystem::remove(filePath_, ignored);
  }
  return error;
}

void Mp3FileWriter::closeEncoder() {
  if (lame_) lame_close(lame_);
  lame_ = nullptr;
}

}  // namespace platform::native
