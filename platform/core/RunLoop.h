#pragma once
// The one main loop. Its clock is real (the host) or manual (tests, where
// advance(ms) runs due timers and frame ticks in time order and nothing
// sleeps). Timers, one-shot timeouts, frame ticks at the stage rate, next-turn
// posts and completions of I/O are all delivered here. Exceptions escaping a
// callback are logged to the trace output and the loop goes on.
//
// Timers, posts and frame handlers given as Callables (callable_mp /
// callable_fn) carry their owner: once it is gone they are dropped unrun.
// Plain functions are owned by nobody and always run.
//
// With a real clock, run() sleeps while nothing is due: it blocks in its
// waiter until the next timer or frame, a watched descriptor becomes
// readable (a poller's fd, or the loop's own wake-up written by
// postFromThread), or a poller with work in flight needs turning again.
// The default waiter is poll(2); the host with a window waits in GLib's main
// context instead, so GTK's and the web views' sources wake it too.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <vector>

#include "platform/core/Callable.h"

namespace platform {

class RunLoop {
 public:
  using Id = uint64_t;
  using Task = Callable<void()>;
  using FrameHandler = Callable<void(double passedMs)>;
  // Called each turn to move I/O forward (e.g. HTTP transfers); returns true
  // while it has work in flight. waitMs is how long it may block waiting for I/O.
  using Poller = std::function<bool(int waitMs)>;
  // Blocks the loop's thread until one of fds is readable or waitMs passed
  // (-1: no limit). It may return early (a signal, another event source).
  using Waiter = std::function<void(const std::vector<int>& fds, int waitMs)>;

  static RunLoop& main();

  RunLoop();
  ~RunLoop();

  // Clock. Manual mode starts at startMs and only moves with advance().
  void useManualClock(double startMs = 0);
  void useRealClock();
  bool isManual() const { return manual_; }
  double now() const;  // milliseconds

  Id setTimeout(double ms, Task task);
  Id setTimeout(double ms, std::function<void()> fn) { return setTimeout(ms, Task::function(std::move(fn))); }
  Id setInterval(double ms, Task task);
  Id setInterval(double ms, std::function<void()> fn) { return setInterval(ms, Task::function(std::move(fn))); }
  void clearTimer(Id id);
  bool hasTimer(Id id) const;

  // Runs after the current callback returns, before any later timer.
  void post(Task task);
  void post(std::function<void()> fn) { post(Task::function(std::move(fn))); }
  // Thread-safe post for completions produced off the main thread.
  void postFromThread(Task task);
  void postFromThread(std::function<void()> fn) { postFromThread(Task::function(std::move(fn))); }

  // Frame ticks: handlers run in the order they were added, once per frame,
  // with the time passed since the previous frame. A removed handler, or one
  // whose owner is gone, leaves the list at once (or, while a frame runs, as
  // it ends), so the list holds only handlers that can still run.
  void setFrameRate(double fps);
  double frameRate() const { return fps_; }
  Id addFrameHandler(FrameHandler handler);
  Id addFrameHandler(std::function<void(double)> fn) { return addFrameHandler(FrameHandler::function(std::move(fn))); }
  void removeFrameHandler(Id id);
  // Handlers listed for the next frame (diagnostics and tests).
  std::size_t frameHandlerCount() const { return frames_.size(); }

  // fd (optional): a descriptor whose readability wakes a sleeping loop to
  // run the poller; a poller without one runs whenever the loop wakes.
  Id addPoller(Poller poller, int fd = -1);
  void removePoller(Id id);
  // False once removed or dropped by reset().
  bool hasPoller(Id id) const;

  // Manual clock: moves time forward by ms, running every due timer and frame
  // in order, with posts drained after each.
  void advance(double ms);
  // Runs posts and polls I/O once without moving a manual clock.
  // Returns true if anything ran or is in flight.
  bool pump(int waitMs = 0);
  // Pumps (and, with a real clock, runs due timers) until pred() holds or
  // realTimeoutMs of wall time passed. Returns pred(). The default is a guard
  // against a hang, long enough that a busy machine never reaches it.
  bool runUntil(const std::function<bool()>& pred, double realTimeoutMs = 60000);

  // Real clock: runs until stop().
  void run();
  // The waiter run() sleeps in (empty: poll(2) on the descriptors).
  void setWaiter(Waiter waiter);
  void stop() { stopped_ = true; }

  // Drops every timer, frame handler, post and poller (between tests).
  void reset();

 private:
  struct Timer {
    double due;
    double interval;  // 0 for one-shot
    Task task;
  };
  void runTask(const Task& t);
  void drainPosts();
  bool runOneDue(double until);
  double nextDue() const;
  void fireFrame(double at);
  void runFrameHandlers(double passed);
  void dropFinishedFrameHandlers();
  void startFrames(double origin);
  void mergeThreadPosts();
  int msUntilDue() const;
  void sleep(int waitMs);

  bool manual_ = false;
  double manualNow_ = 0;
  double realOrigin_ = 0;
  bool stopped_ = false;
  Id nextId_ = 1;
  std::map<Id, Timer> timers_;
  std::vector<Task> posts_;
  std::mutex threadMutex_;
  std::vector<Task> threadPosts_;
  std::atomic<bool> hasThreadPosts_{false};
  double fps_ = 60;
  double lastFrame_ = 0;
  double nextFrame_ = 0;
  double frameOrigin_ = 0;
  uint64_t framesSinceOrigin_ = 0;
  std::vector<std::pair<Id, FrameHandler>> frames_;
  int framesRunning_ = 0;  // fireFrame calls under way (a handler may advance the clock)
  struct PollerEntry {
    Id id;
    Poller poller;
    int fd;
  };
  std::vector<PollerEntry> pollers_;
  int wakeFd_ = -1;  // eventfd written by postFromThread
  Waiter waiter_;
};

// Trace output: stderr until a sink is installed (the host writes its lines
// to the log file, tests capture them). Safe to call from any thread: lines
// reach the sink one at a time.
void trace(const std::string& line);
using TraceSink = std::function<void(const std::string&)>;
// Installs a sink (empty restores stderr); returns the previous one.
TraceSink setTraceSink(TraceSink sink);

}  // namespace platform
