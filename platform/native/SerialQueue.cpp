/*
 * One worker thread takes tasks from a deque that callers fill; the mutex guards the deque and
 * both flags.
 */
#include "platform/native/SerialQueue.h"

namespace platform::native {

// thread_ is declared last, so the mutex, conditions and flags exist before run() uses them.
SerialQueue::SerialQueue() : thread_([this] { run(); }) {}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SerialQueue::async(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void SerialQueue::drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

void SerialQueue::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return ending_ || !tasks_.empty(); });
    if (tasks_.empty()) return;  // ending, and nothing left to run
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    // Lets drain() see a task that has left the deque but not finished. A task may call async(),
    // as the lock is released while it runs, but drain() from inside one would wait for itself.
    busy_ = true;
    lock.unlock();
    task();
    lock.lock();
    busy_ = false;
    if (tasks_.empty()) idle_.notify_all();
  }
}

}  // namespace platform::native
