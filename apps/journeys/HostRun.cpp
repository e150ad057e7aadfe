/*
 * Starts the host as a child process and follows its output from a second thread. read() splits
 * the output into lines, keeps them in lines_ and the last value of each state in states_, and
 * wakes the waiting methods through changed_; mutex_ guards these and ended_. The process side,
 * pid_ and exitCode_, has no lock and belongs to the thread that owns the object. An exitCode_ of
 * -1 means that no exit has been collected yet.
 */
#include "apps/journeys/HostRun.h"

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace journeys {

HostRun::HostRun(const std::string& host, const std::string& dataDir, const std::vector<std::string>& arguments,
                 const std::string& transcript) {
  std::vector<std::string> words = {host,          "--window", "--stand-in", "--report-states", "--verbose",
                                    "--data-dir", dataDir,    "--run-ms",   "3600000"};
  // The extra arguments come after the fixed ones, in the caller's order.
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  const int spawned = posix_spawn(&pid_, host.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With this copy left open, the reader would not see the end of the output when the host exits.
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    throw std::runtime_error("the host did not start: " + std::string(std::strerror(spawned)));
  }
  // The thread starts in the body, when all members are initialised, and from here on it owns the
  // read end and closes it.
  reader_ = std::thread([this, fd = pipeFds[0], transcript] { read(fd, transcript); });
}

HostRun::~HostRun() {
  if (running()) stop();
  // Reached when stop() ran out of time, and also when the host had exited by itself without being
  // collected; waitpid then takes its status so that no zombie remains.
  if (pid_ > 0 && exitCode_ == -1) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // The join comes after the host is gone, because read() returns when the pipe's write ends are
  // closed.
  if (reader_.joinable()) reader_.join();
}

void HostRun::read(int fd, const std::string& transcript) {
  std::ofstream copy(transcript);
  // Holds the start of a line whose end has not arrived; the next read completes it.
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    // The lines of one read are taken in together: the host says the
    // states that changed at one moment in one write.
    std::lock_guard<std::mutex> lock(mutex_);
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      copy << line << "\n";
      if (line.rfind("state,", 0) == 0) {
        const size_t comma = line.rfind(',');
        // The name lies between the 6 characters of "state," and the last comma: in
        // "state,editor,on" that comma is at 12, so 6 characters from 6 give "editor". For
        // "state,on" the last comma is at 5 and no state is stored.
        if (comma > 6) states_[line.substr(6, comma - 6)] = line.substr(comma + 1) == "on";
      }
      lines_.push_back(std::move(line));
    }
    copy.flush();
    changed_.notify_all();
  }
  close(fd);
  std::lock_guard<std::mutex> lock(mutex_);
  // Wakes the waiters for good: no further line can come, so waiting out the bound would be
  // pointless.
  ended_ = true;
  changed_.notify_all();
}

bool HostRun::waitFor(const std::string& state, bool on, std::chrono::milliseconds bound) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The end of the output stops the wait early and makes the answer false, even if the state had
  // the wanted value last.
  return changed_.wait_for(lock, bound, [&] {
    auto s = states_.find(state);
    return ended_ || (s != states_.end() && s->second == on);
  }) && !ended_;
}

bool HostRun::waitForLine(const std::string& text, size_t from, std::chrono::milliseconds bound) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Kept across wake-ups so that lines already searched are not searched again. A match leaves it
  // below lines_.size(), which also lets a line said before the output ended count as found.
  size_t checked = from;
  return changed_.wait_for(lock, bound, [&] {
    for (; checked < lines_.size(); ++checked)
      if (lines_[checked].find(text) != std::string::npos) return true;
    return ended_;
  }) && checked < lines_.size();
}

bool HostRun::isOn(const std::string& state) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto s = states_.find(state);
  return s != states_.end() && s->second;
}

size_t HostRun::lineCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_.size();
}

std::string HostRun::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string out;
  for (const auto& l : lines_) out += l + "\n";
  return out;
}

bool HostRun::running() const {
  if (pid_ <= 0 || exitCode_ != -1) return false;
  siginfo_t info{};
  // WNOWAIT leaves the exit status in place for waitForExit() to collect. With WNOHANG, si_pid
  // stays 0 while the host has not exited.
  return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

int HostRun::waitForExit(std::chrono::milliseconds bound) {
  if (pid_ <= 0 || exitCode_ != -1) return exitCode_;
  // The process's descriptor becomes readable when it exits.
  const int process = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  if (process < 0) return -1;
  pollfd exited{process, POLLIN, 0};
  const int ready = poll(&exited, 1, static_cast<int>(bound.count()));
  close(process);
  int status = 0;
  // On a timeout exitCode_ keeps its -1, so the wait can be tried again.
  if (ready != 1 || waitpid(pid_, &status, 0) != pid_) return -1;
  // A death by signal is told the way shells do: SIGTERM, 15, gives 143.
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exitCode_;
}

int HostRun::stop() {
  // Once the exit is collected the system may give the number to another process, so no signal is
  // sent to it.
  if (pid_ <= 0 || exitCode_ != -1) return exitCode_;
  kill(pid_, SIGTERM);
  return waitForExit(std::chrono::milliseconds(30000));
}

}  // namespace journeys
