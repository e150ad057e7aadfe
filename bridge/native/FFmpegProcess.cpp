/*
 * Runs the transcoder as a child process and returns its exit code after it has ended. The child's
 * output and error streams share one pipe, which the parent reads to its end and logs line by line
 * before it collects the child. Failing to make the pipe, start the child or wait for it gives 1,
 * as does an end by signal.
 */
#include "bridge/native/FFmpegProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/RunLoop.h"

extern char** environ;

namespace kestrova::native {

namespace {

std::string& programSlot() {
  static std::string path = FFmpegProcess::kProgram;
  return path;
}

// Writes each complete line of buffer to the log and keeps the rest. The tool
// ends progress lines with "\r".
void flushLines(std::string& buffer, bool all) {
  size_t start = 0;
  for (size_t i = 0; i < buffer.size(); ++i) {
    if (buffer[i] == '\n' || buffer[i] == '\r') {
      // Empty lines are dropped, so "a\r\nb" logs "a" once and keeps "b" for the next chunk.
      if (i > start) platform::trace(buffer.substr(start, i - start));
      start = i + 1;
    }
  }
  buffer.erase(0, start);
  if (all && !buffer.empty()) {
    platform::trace(buffer);
    buffer.clear();
  }
}

}  // namespace

const std::string& FFmpegProcess::program() { return programSlot(); }

void FFmpegProcess::setProgram(const std::string& path) { programSlot() = path; }

int FFmpegProcess::run(const std::vector<std::string>& argv) {
  int out[2];
  // Close-on-exec keeps both pipe ends out of children started by other threads; a stray copy of
  // the write end would delay this run's end of file. The dup2 copies made below do not carry the
  // flag, so streams 1 and 2 stay open in the child.
  if (pipe2(out, O_CLOEXEC) != 0) {
    platform::trace(std::string("ffmpeg_main: no pipe: ") + std::strerror(errno));
    return 1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is empty, so the tool cannot wait for keys or take the parent's input.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;  // the program starts with the usual signal handling
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  // Ignored signals and the blocked mask are inherited across exec, so both are reset for the
  // child.
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> cargv;
  cargv.reserve(argv.size() + 1);
  // The array borrows the strings of argv, which must stay unchanged until the spawn returns.
  for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program().c_str(), &actions, &attr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The parent must drop its write end, or the read loop would never see end of file.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    platform::trace("ffmpeg_main: cannot start " + program() + ": " + std::strerror(spawned));
    return 1;
  }

  std::string buffer;
  char chunk[4096];
  // Draining the pipe comes before waitpid, because a child blocked on a full pipe would never
  // exit.
  while (true) {
    const ssize_t n = read(out[0], chunk, sizeof chunk);
    if (n > 0) {
      buffer.append(chunk, static_cast<size_t>(n));
      flushLines(buffer, false);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  flushLines(buffer, true);
  close(out[0]);

  int status = 0;
  // A signal may interrupt the wait, so it is retried; any other error leaves the exit code
  // unknown.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  if (WIFSIGNALED(status)) {
    platform::trace("ffmpeg_main: the transcoder was ended by signal " + std::to_string(WTERMSIG(status)));
    return 1;
  }
  if (!WIFEXITED(status)) return 1;
  const int code = WEXITSTATUS(status);
  // 255 is reported as 1, while other codes, such as 69, pass unchanged.
  return code == 255 ? 1 : code;
}

}  // namespace kestrova::native
