#include "platform/core/RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/core/ProcessWide.h"

namespace platform {

namespace {
double wallMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

TraceSink& sinkSlot() {
  static TraceSink sink;
  return sink;
}

// Lines may come from worker threads (a transcoder run's output): one at a
// time reaches the sink. Recursive: a sink may trace.
std::recursive_mutex& traceMutex() {
  static std::recursive_mutex m;
  return m;
}
}  // namespace

void trace(const std::string& line) {
  std::lock_guard<std::recursive_mutex> lock(traceMutex());
  if (auto& sink = sinkSlot()) {
    sink(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

TraceSink setTraceSink(TraceSink sink) {
  std::lock_guard<std::recursive_mutex> lock(traceMutex());
  TraceSink old = std::move(sinkSlot());
  sinkSlot() = std::move(sink);
  return old;
}

RunLoop& RunLoop::main() {
  static RunLoop loop;
  static const bool registered = ProcessWide::registerReset("RunLoop", [] { loop.reset(); });
  (void)registered;
  return loop;
}

RunLoop::RunLoop() {
  realOrigin_ = wallMs();
  startFrames(0);
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

RunLoop::~RunLoop() {
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void RunLoop::useManualClock(double startMs) {
  manual_ = true;
  manualNow_ = startMs;
  startFrames(startMs);
}

void RunLoop::useRealClock() {
  manual_ = false;
  realOrigin_ = wallMs();
  startFrames(0);
}

double RunLoop::now() const { return manual_ ? manualNow_ : wallMs() - realOrigin_; }

RunLoop::Id RunLoop::setTimeout(double ms, Task task) {
  Id id = nextId_++;
  timers_[id] = Timer{now() + std::max(0.0, ms), 0, std::move(task)};
  return id;
}

RunLoop::Id RunLoop::setInterval(double ms, Task task) {
  Id id = nextId_++;
  double interval = std::max(1.0, ms);
  timers_[id] = Timer{now() + interval, interval, std::move(task)};
  return id;
}

void RunLoop::clearTimer(Id id) { timers_.erase(id); }
bool RunLoop::hasTimer(Id id) const { return timers_.count(id) != 0; }

void RunLoop::post(Task task) { posts_.push_back(std::move(task)); }

void RunLoop::postFromThread(Task task) {
  std::lock_guard<std::mutex> lock(threadMutex_);
  threadPosts_.push_back(std::move(task));
  hasThreadPosts_.store(true, std::memory_order_release);
  if (wakeFd_ >= 0) {
    const uint64_t one = 1;
    ssize_t written = ::write(wakeFd_, &one, sizeof one);  // a full counter already wakes
    (void)written;
  }
}

void RunLoop::setFrameRate(double fps) {
  if (fps <= 0) return;
  fps_ = fps;
  startFrames(lastFrame_);
}

// Frame times on the manual clock are counted from an origin (origin + n
// periods), never built up by adding the period again and again, whose
// rounding drifts: every stretch of manual time then holds its exact number
// of frames.
void RunLoop::startFrames(double origin) {
  lastFrame_ = origin;
  frameOrigin_ = origin;
  framesSinceOrigin_ = 0;
  nextFrame_ = origin + 1000.0 / fps_;
}

RunLoop::Id RunLoop::addFrameHandler(FrameHandler handler) {
  dropFinishedFrameHandlers();
  // Frames stood still while nobody took them: they start again from now,
  // so the first one does not pass the idle stretch to its handlers.
  if (frames_.empty()) startFrames(now());
  Id id = nextId_++;
  frames_.emplace_back(id, std::move(handler));
  return id;
}

void RunLoop::removeFrameHandler(Id id) {
  for (auto it = frames_.begin(); it != frames_.end(); ++it) {
    if (it->first == id) {
      it->second = FrameHandler();
      break;
    }
  }
  dropFinishedFrameHandlers();
}

// Removed handlers and those whose owner is gone leave the list; while a
// frame runs they stay (blank or dead, never called) so its walk by index is
// not disturbed, and leave as it ends. An entry kept for a gone owner would
// also keep that owner's memory: its weak reference holds the allocation.
void RunLoop::dropFinishedFrameHandlers() {
  if (framesRunning_ > 0) return;
  std::erase_if(frames_, [](const auto& f) { return !f.second.alive(); });
}

RunLoop::Id RunLoop::addPoller(Poller poller, int fd) {
  Id id = nextId_++;
  pollers_.push_back(PollerEntry{id, std::move(poller), fd});
  return id;
}

void RunLoop::removePoller(Id id) {
  for (auto& p : pollers_)
    if (p.id == id) {
      p.poller = nullptr;
      p.fd = -1;
    }
}

bool RunLoop::hasPoller(Id id) const {
  for (const auto& p : pollers_)
    if (p.id == id && p.poller) return true;
  return false;
}

void RunLoop::setWaiter(Waiter waiter) { waiter_ = std::move(waiter); }

void RunLoop::runTask(const Task& t) {
  if (!t.alive()) return;  // its owner is gone
  try {
    t();
  } catch (const std::exception& e) {
    trace(std::string("Uncaught error in run loop callback: ") + e.what());
  } catch (...) {
    trace("Uncaught error in run loop callback");
  }
}

void RunLoop::mergeThreadPosts() {
  if (!hasThreadPosts_.load(std::memory_order_acquire)) return;
  std::vector<Task> incoming;
  {
    std::lock_guard<std::mutex> lock(threadMutex_);
    incoming.swap(threadPosts_);
    hasThreadPosts_.store(false, std::memory_order_relaxed);
    uint64_t count = 0;
    if (wakeFd_ >= 0) {
      ssize_t got = ::read(wakeFd_, &count, sizeof count);  // the wake-up is spent with the posts
      (void)got;
    }
  }
  for (auto& t : incoming) posts_.push_back(std::move(t));
}

void RunLoop::drainPosts() {
  mergeThreadPosts();
  // Posts made while draining run in the same drain, in order.
  for (size_t i = 0; i < posts_.size(); ++i) {
    Task t = std::move(posts_[i]);
    runTask(t);
  }
  posts_.clear();
}

double RunLoop::nextDue() const {
  double due = frames_.empty() ? 1e300 : nextFrame_;
  for (const auto& [id, t] : timers_)
    if (t.task.alive()) due = std::min(due, t.due);
  return due;
}

void RunLoop::fireFrame(double at) {
  double passed = at - lastFrame_;
  lastFrame_ = at;
  if (manual_) {
    ++framesSinceOrigin_;
    nextFrame_ = frameOrigin_ + static_cast<double>(framesSinceOrigin_ + 1) * (1000.0 / fps_);
  } else {
    nextFrame_ = at + 1000.0 / fps_;
  }
  struct Running {
    int& depth;
    explicit Running(int& d) : depth(d) { ++depth; }
    ~Running() { --depth; }
  };
  {
    Running running(framesRunning_);
    runFrameHandlers(passed);
  }
  dropFinishedFrameHandlers();
}

void RunLoop::runFrameHandlers(double passed) {
  size_t count = frames_.size();  // handlers added during this frame wait for the next
  for (size_t i = 0; i < count && i < frames_.size(); ++i) {
    FrameHandler h = frames_[i].second;
    if (!h) continue;
    if (!h.alive()) {  // owner gone: drop the handler
      frames_[i].second = FrameHandler();
      continue;
    }
    try {
      h(passed);
    } catch (const std::exception& e) {
      trace(std::string("Uncaught error in frame handler: ") + e.what());
    }
    drainPosts();
  }
}

// Runs the earliest item due at or before `until`. Timers due at the same
// moment run in the order they were made; a frame due with them runs first.
bool RunLoop::runOneDue(double until) {
  Id bestId = 0;
  double bestDue = 1e300;
  std::erase_if(timers_, [](const auto& entry) { return !entry.second.task.alive(); });  // owners gone
  for (const auto& [id, t] : timers_) {
    if (t.due < bestDue) {
      bestDue = t.due;
      bestId = id;
    }
  }
  // A frame whose time is a rounding error past the target is due with it.
  constexpr double kFrameSlackMs = 1e-6;
  bool frameDue = !frames_.empty() && nextFrame_ <= until + kFrameSlackMs && nextFrame_ <= bestDue + kFrameSlackMs;
  if (frameDue) {
    if (manual_) manualNow_ = std::max(manualNow_, std::min(nextFrame_, until));
    fireFrame(manual_ ? nextFrame_ : now());
    return true;
  }
  if (bestId == 0 || bestDue > until) return false;
  if (manual_) manualNow_ = std::max(manualNow_, bestDue);
  Timer& t = timers_[bestId];
  Task task = t.task;
  if (t.interval > 0) t.due += t.interval;
  else timers_.erase(bestId);
  runTask(task);
  drainPosts();
  return true;
}

void RunLoop::advance(double ms) {
  double target = manualNow_ + std::max(0.0, ms);
  drainPosts();
  while (runOneDue(target)) {
  }
  manualNow_ = target;
  pump(0);
}

bool RunLoop::pump(int waitMs) {
  bool busy = false;
  mergeThreadPosts();
  if (!posts_.empty()) {
    drainPosts();
    busy = true;
  }
  size_t count = pollers_.size();
  for (size_t i = 0; i < count && i < pollers_.size(); ++i) {
    Poller p = pollers_[i].poller;
    if (!p) continue;
    try {
      busy = p(posts_.empty() ? waitMs : 0) || busy;
    } catch (const std::exception& e) {
      trace(std::string("Uncaught error in I/O poller: ") + e.what());
    }
  }
  std::erase_if(pollers_, [](const auto& p) { return !p.poller; });
  if (!posts_.empty() || hasThreadPosts_.load(std::memory_order_acquire)) {
    drainPosts();
    busy = true;
  }
  return busy;
}

bool RunLoop::runUntil(const std::function<bool()>& pred, double realTimeoutMs) {
  double deadline = wallMs() + realTimeoutMs;
  while (!pred()) {
    if (wallMs() > deadline) return pred();
    bool busy = pump(pollers_.empty() ? 0 : 5);
    if (!manual_) {
      while (runOneDue(now())) {
      }
    }
    if (!busy && pollers_.empty()) std::this_thread::yield();
  }
  return true;
}

// Milliseconds until the next timer or frame (rounded up, so the loop wakes
// when it is due rather than just before); -1 when nothing is scheduled.
int RunLoop::msUntilDue() const {
  const double due = nextDue();
  if (due >= 1e299) return -1;
  return static_cast<int>(std::clamp(std::ceil(due - now()), 0.0, 24.0 * 3600 * 1000));
}

void RunLoop::sleep(int waitMs) {
  std::vector<int> fds;
  if (wakeFd_ >= 0) fds.push_back(wakeFd_);
  for (const auto& p : pollers_)
    if (p.poller && p.fd >= 0) fds.push_back(p.fd);
  if (waiter_) {
    waiter_(fds, waitMs);
    return;
  }
  std::vector<pollfd> watched;
  watched.reserve(fds.size());
  for (int fd : fds) watched.push_back(pollfd{fd, POLLIN, 0});
  ::poll(watched.data(), watched.size(), waitMs);  // EINTR (a signal) just ends the wait
}

// Each turn runs the posts and pollers, then what is due. Then the loop
// sleeps until the next due item or a watched descriptor, unless a poller
// has work in flight: such a poller is turned again at once, given the time
// until the next due item (at most 10 ms) to wait in for its own I/O.
void RunLoop::run() {
  stopped_ = false;
  int pollWaitMs = 0;
  while (!stopped_) {
    const bool busy = pump(pollWaitMs);
    while (!stopped_ && runOneDue(now())) {
    }
    pollWaitMs = 0;
    if (stopped_) break;
    mergeThreadPosts();
    if (!posts_.empty()) continue;
    const int waitMs = msUntilDue();
    if (busy) {
      pollWaitMs = waitMs < 0 ? 10 : std::min(waitMs, 10);
      continue;
    }
    if (waitMs != 0) sleep(waitMs);
  }
}

void RunLoop::reset() {
  // Tasks may own objects that cancel their timers or posts as they go:
  // the tables are emptied first and the tasks dropped after.
  auto timers = std::move(timers_);
  auto posts = std::move(posts_);
  timers_.clear();
  posts_.clear();
  timers.clear();
  posts.clear();
  {
    std::lock_guard<std::mutex> lock(threadMutex_);
    threadPosts_.clear();
    hasThreadPosts_.store(false);
  }
  frames_.clear();
  pollers_.clear();
  waiter_ = nullptr;
  stopped_ = false;
}

}  // namespace platform
