/*
 * Moves JPEG encoding and file writing off the calling thread through a bounded queue. add()
 * starts the worker on first use, and run() takes one job at a time and writes it with the mutex
 * released. One condition variable serves add(), finish(), cancel() and the worker, which wait for
 * different things, so changes are announced with notify_all.
 */
#include "app/shell/FrameWriter.h"

#include <cstdio>

#include "platform/runtime/JPEGCodec.h"

namespace kestrova::app {

FrameWriter::~FrameWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void FrameWriter::add(const platform::BitmapData& picture, const std::string& path) {
  // Cloned before the mutex is taken, so the copying does not hold up the worker.
  Job job{picture.clone(), path};
  std::unique_lock lock(mutex_);
  if (!failure_.empty()) return;
  if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
  changed_.wait(lock, [this] { return queue_.size() < kQueued || !failure_.empty(); });
  if (!failure_.empty()) return;
  queue_.push_back(std::move(job));
  changed_.notify_all();
}

bool FrameWriter::finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
  error_ = failure_;
  failure_.clear();
  return error_.empty();
}

void FrameWriter::fail(const std::string& why) {
  std::lock_guard lock(mutex_);
  if (failure_.empty()) failure_ = why;
  queue_.clear();
  changed_.notify_all();
}

void FrameWriter::cancel() {
  std::unique_lock lock(mutex_);
  queue_.clear();
  changed_.notify_all();
  changed_.wait(lock, [this] { return !busy_; });
  failure_.clear();
}

void FrameWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    // Set under the same lock as the pop. An empty queue does not yet mean that the last file is
    // written, so finish() waits for both and cancel() waits for this flag.
    busy_ = true;
    changed_.notify_all();
    lock.unlock();
    std::string why;
    try {
      write(job);
    } catch (const std::exception& e) {
      why = job.path + ": " + e.what();
    }
    lock.lock();
    busy_ = false;
    if (!why.empty() && failure_.empty()) {
      failure_ = why;
      queue_.clear();
    }
    changed_.notify_all();
  }
}

void FrameWriter::write(const Job& job) {
  platform::ByteArrayRef bytes = platform::JPEGCodec::encode(*job.picture, kQuality);
  std::FILE* f = std::fopen(job.path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot open the file");
  const size_t written = bytes->length() ? std::fwrite(bytes->data(), 1, bytes->length(), f) : 0;
  // fclose() writes out what is still buffered, so a full disk may show only here.
  const bool closed = std::fclose(f) == 0;
  if (written != bytes->length() || !closed) throw std::runtime_error("cannot write the file");
}

}  // namespace kestrova::app
