#pragma once
// One run of the host program for a journey: started with --window
// --stand-in --report-states on a data folder, its terminal (stdout and
// stderr together) read line by line on a thread of its own and copied to a
// transcript file. The host says every change of every state
// ("state,NAME,on|off"); waitFor blocks until a state is on (or off), or
// until a line containing some text appears, failing only after a generous
// bound. stop() ends the host with SIGTERM (exit code 128 + 15) and
// returns its exit code; the destructor stops a host still
// running.

#include <condition_variable>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace journeys {

class HostRun {
 public:
  // host: the program; arguments: extra ones (e.g. --screen); transcript: where the terminal is copied.
  HostRun(const std::string& host, const std::string& dataDir, const std::vector<std::string>& arguments,
          const std::string& transcript);
  ~HostRun();
  HostRun(const HostRun&) = delete;
  HostRun& operator=(const HostRun&) = delete;

  static constexpr std::chrono::milliseconds kBound{60000};

  // True once the state NAME is `on` (as last said); false after `bound`.
  bool waitFor(const std::string& state, bool on = true, std::chrono::milliseconds bound = kBound);
  // True once a line said after line `from` contains `text`; false after `bound`.
  bool waitForLine(const std::string& text, size_t from = 0, std::chrono::milliseconds bound = kBound);
  // The state as last said (false before it was said).
  bool isOn(const std::string& state) const;
  size_t lineCount() const;
  // Every line said so far, joined (for failure messages).
  std::string lines() const;
  bool running() const;
  // Waits for the host to end by itself; its exit code, -1 when it did not
  // end within `bound`.
  int waitForExit(std::chrono::milliseconds bound);
  // Ends the host (SIGTERM) and returns its exit code (-1: it did not end in time).
  int stop();

 private:
  void read(int fd, const std::string& transcript);

  int pid_ = -1;
  int exitCode_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::map<std::string, bool> states_;
  bool ended_ = false;  // the terminal closed
};

}  // namespace journeys
