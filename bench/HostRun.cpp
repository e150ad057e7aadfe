/*
 * Runs a host program as a child process on a temporary data folder of its own and measures it
 * from outside. Progress is followed by searching the host's log, while processor time, context
 * switches and memory are parsed from /proc text files. The child's process id ties the process
 * methods together: it is positive until the child has been reaped and -1 afterwards. Destruction
 * ends the host and deletes the folder, so logs have to be read before that.
 */
#include "bench/HostRun.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace bench {

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The state and parent of a process from its stat file; false once it is gone.
bool stateAndParent(const std::string& statText, std::string& comm, int& parent) {
  // The name may itself hold spaces or parentheses, so it runs from the first "(" to the last ")":
  // "12 (a (b)) S 7" gives the name "a (b)" and parent 7.
  const size_t open = statText.find('('), close = statText.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return false;
  comm = statText.substr(open + 1, close - open - 1);
  std::istringstream rest(statText.substr(close + 2));
  std::string state;
  rest >> state >> parent;
  return true;
}

}  // namespace

HostRun::HostRun(const fs::path& host, const std::vector<std::string>& arguments) {
  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
  char folder[] = "/tmp/host-bench-XXXXXX";
  if (!mkdtemp(folder)) throw std::runtime_error("no data folder");
  data_ = folder;
  log_ = data_ / "cache" / "logs" / "animora.log";
  std::vector<std::string> words = {host.string(), "--data-dir", data_.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  child_ = fork();
  if (child_ < 0) throw std::runtime_error("no child process");
  if (child_ == 0) {
    setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    // The terminal's words stay out of the bench's: the log has them all.
    if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0) {
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      close(quiet);
    }
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent, and the parent then sees a host that has ended.
    _exit(127);
  }
}

HostRun::~HostRun() {
  // The host must be gone before its folder is removed, or it could still be writing there.
  stop();
  std::error_code ec;
  fs::remove_all(data_, ec);
}

int HostRun::logCount(const std::string& text) const {
  std::ifstream in(log_);
  std::string line;
  int count = 0;
  while (std::getline(in, line))
    if (line.find(text) != std::string::npos) ++count;
  return count;
}

bool HostRun::running() {
  if (child_ <= 0) return false;
  // This also reaps an ended child. The id is then dropped, since the system may give it to
  // another process.
  if (waitpid(child_, nullptr, WNOHANG) == child_) {
    child_ = -1;
    return false;
  }
  return true;
}

// Counts matching lines from the log's start, not just new ones. The log is checked before the
// process, so text already written counts even if the host has since exited.
bool HostRun::waitForLog(const std::string& text, int count, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (logCount(text) >= count) return true;
    if (!running()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

void HostRun::stop() {
  if (!running()) return;
  kill(child_, SIGTERM);
  for (int i = 0; i < 100 && waitpid(child_, nullptr, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // If the loop above reaped the child, this waitpid returns -1 rather than 0, and no SIGKILL is
  // sent to a stale id.
  if (waitpid(child_, nullptr, WNOHANG) == 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  child_ = -1;
}

double HostRun::cpuSeconds(const std::string& statPath) {
  const std::string text = readAll(statPath);
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {  // field 3 is the state
    if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
    if (i == 15) {
      stime = std::strtoull(field.c_str(), nullptr, 10);
      break;
    }
  }
  // Both fields are in clock ticks: at 100 ticks per second, 250 user and 50 system ticks make 3.0
  // s.
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The kernel keeps these counters per thread, so a process's own status file covers its main
// thread alone.
long long HostRun::switches(const std::string& statusPath) {
  std::ifstream in(statusPath);
  std::string line;
  long long total = 0;
  while (std::getline(in, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
      total += std::atoll(line.substr(line.find(':') + 1).c_str());
  return total;
}

std::vector<int> HostRun::webProcesses() const {
  std::vector<int> out;
  if (child_ <= 0) return out;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string comm;
    int parent = 0;
    if (!stateAndParent(readAll(entry.path() / "stat"), comm, parent)) continue;
    // The kernel cuts names to 15 characters, so WebKitWebProcess reads as "WebKitWebProces" and a
    // full match would fail.
    if (comm.rfind("Web", 0) != 0 || comm.find("WebKit") == std::string::npos) continue;
    // A page process is started by the host (or by a helper it started).
    for (int p = parent, hops = 0; p > 1 && hops < 4; ++hops) {
      if (p == child_) {
        out.push_back(std::atoi(name.c_str()));
        break;
      }
      std::string upComm;
      // Passing p as the output moves the walk up to the next ancestor.
      if (!stateAndParent(readAll("/proc/" + std::to_string(p) + "/stat"), upComm, p)) break;
    }
  }
  return out;
}

double HostRun::residentMb(int pid) { return statusMb(pid, "VmRSS:"); }

double HostRun::statusMb(int pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + field.size()) / 1024;
  return 0;
}

// Pss divides each shared page among the processes mapping it, so sums over several processes
// don't count shared memory repeatedly, as resident sizes do.
double HostRun::proportionalMb(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Pss:", 0) == 0) return std::atof(line.c_str() + 4) / 1024;
  return 0;
}

}  // namespace bench
