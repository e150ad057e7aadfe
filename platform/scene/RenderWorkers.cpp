/*
 * Spreads a batch of indexed calls over a pool that grows on demand and the calling thread. The
 * caller publishes a job living on its own stack, raises a generation number and wakes the
 * workers; they and the caller then draw indices from one atomic counter until it runs out. With
 * one thread, or while the pool is busy, the calls run in a plain loop instead.
 */
#include "platform/scene/RenderWorkers.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

std::atomic<int> gLimit{0};

int allowedCpus() {
  // Computed once per process, so a later change of the CPU affinity is not noticed.
  static const int count = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  }();
  return count;
}

// One batch of calls. Threads take indices from `next`; `done` and `users`
// (under the pool's mutex) tell the caller when every call has returned and
// no worker holds the batch any more.
struct Job {
  const std::function<void(int)>* fn;
  int count;
  std::atomic<int> next{0};
  int done = 0;
  int users = 0;
};

class Pool {
 public:
  static Pool& get() {
    static Pool pool;
    return pool;
  }

  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
  }

  // False when another run is going on.
  bool tryRun(int count, const std::function<void(int)>& fn, int threads) {
    std::unique_lock<std::mutex> busy(runMutex_, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    Job job{&fn, count};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // New workers copy the generation before it is raised below, so even one that starts late
      // sees a difference and can join this batch.
      while (static_cast<int>(workers_.size()) < threads - 1)
        workers_.emplace_back([this, seen = generation_] { loop(seen); });
      job_ = &job;
      ++generation_;
    }
    wake_.notify_all();
    int finished = drain(job);
    std::unique_lock<std::mutex> lock(mutex_);
    job.done += finished;
    // Waiting for users as well as done matters because job dies with this call: a worker that
    // woke late may find no index left, yet still reads the job.
    finished_.wait(lock, [&] { return job.done == job.count && job.users == 0; });
    job_ = nullptr;
    return true;
  }

 private:
  static int drain(Job& job) {
    int n = 0;
    for (;;) {
      // Each index goes to one thread. With count 3 and two threads draining, the counter ends at
      // 5, since each draws one index too many before it stops.
      int i = job.next.fetch_add(1);
      if (i >= job.count) return n;
      (*job.fn)(i);
      ++n;
    }
  }

  // seen: the batch generation when the worker was made (it takes the next one).
  void loop(uint64_t seen) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      // A worker that wakes after the batch ended finds job_ null and sleeps on; one that did its
      // share has seen equal to generation_ and does not take the same job twice.
      wake_.wait(lock, [&] { return stop_ || (job_ && generation_ != seen); });
      if (stop_) return;
      seen = generation_;
      Job* job = job_;
      ++job->users;
      lock.unlock();
      int finished = drain(*job);
      lock.lock();
      job->done += finished;
      --job->users;
      if (job->done == job->count && job->users == 0) finished_.notify_all();
    }
  }

  std::mutex runMutex_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::vector<std::thread> workers_;
  Job* job_ = nullptr;
  uint64_t generation_ = 0;
  bool stop_ = false;
};

}  // namespace

int RenderWorkers::threads() {
  int n = allowedCpus();
  int l = gLimit.load();
  return l > 0 ? std::min(n, l) : n;
}

void RenderWorkers::setLimit(int limit) {
  gLimit.store(std::max(0, limit));
}

void RenderWorkers::run(int count, const std::function<void(int)>& fn) {
  if (count <= 0) return;
  int threads = std::min(count, RenderWorkers::threads());
  if (threads > 1 && Pool::get().tryRun(count, fn, threads)) return;
  for (int i = 0; i < count; ++i) fn(i);
}

}  // namespace platform
