#pragma once
// The host program run by a bench: build/apps/animora started in a fresh
// data folder with the given arguments (the web views without WebKit's
// sandbox, as in the display tests; its terminal output discarded),
// watched through its log file, and measured from /proc: CPU time, wake-ups
// and resident memory of the host and of its web processes. Ending the run (or destroying it) stops the
// host (SIGTERM, then SIGKILL after 10 s) and removes the data folder.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

class HostRun {
 public:
  // Starts the host; arguments come after "--data-dir <folder>".
  HostRun(const std::filesystem::path& host, const std::vector<std::string>& arguments);
  ~HostRun();
  HostRun(const HostRun&) = delete;
  HostRun& operator=(const HostRun&) = delete;

  pid_t pid() const { return child_; }
  const std::filesystem::path& log() const { return log_; }
  // How many log lines hold the text.
  int logCount(const std::string& text) const;
  // Waits until the log holds the text count times (true), the host ended
  // or the seconds passed (false).
  bool waitForLog(const std::string& text, int count, double seconds);
  bool running();
  void stop();

  // CPU time (user + system) of a process or thread's stat file, in seconds.
  static double cpuSeconds(const std::string& statPath);
  // Voluntary plus involuntary context switches of a thread: each is a wake-up.
  static long long switches(const std::string& statusPath);
  // The host's web page processes: its descendants named like WebKit's.
  std::vector<int> webProcesses() const;
  // Resident memory of a process, in MB (0 once it is gone).
  static double residentMb(int pid);
  // A size line of its status file ("RssAnon:", "RssFile:"), in MB.
  static double statusMb(int pid, const std::string& field);
  // Its proportional share: pages it shares with other processes (the
  // libraries the host and its web processes all map) count by their share.
  static double proportionalMb(int pid);

 private:
  std::filesystem::path data_;
  std::filesystem::path log_;
  pid_t child_ = -1;
};

}  // namespace bench
