#pragma once
// A serial work queue on a thread of its own: tasks run one after another in
// the order they were added. drain() waits until every task added before it
// has run. The destructor drains and ends the thread. Tasks are plain
// functions that must not outlive what they use: the queue's owner drains
// it before letting go of anything a task touches.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform::native {

class SerialQueue {
 public:
  SerialQueue();
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  // Any thread.
  void async(std::function<void()> task);
  void drain();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> tasks_;
  bool busy_ = false;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace platform::native
