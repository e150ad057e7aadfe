/*
 * Runs the sandbox program once as a child process and turns the outcome into text. check() sends
 * the child's stdout and stderr into one pipe, reads it to its end, then collects the exit status;
 * an empty answer means success. Otherwise the answer is the child's own output or, failing that,
 * a sentence built from the spawn error, signal or exit code. Such a reason is what advice() puts
 * into its longer message.
 */
#include "apps/WebSandbox.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace host {

bool WebSandbox::turnedOff() {
  const char* value = std::getenv(kTurnOff);
  // An unset variable gives false. The comparison is with the whole text, so "00" or "no" still
  // count as turned off.
  return value && std::strcmp(value, "0") != 0;
}

std::string WebSandbox::check(const std::string& program) {
  // The namespaces and mounts the page engine's sandbox is made with; the
  // program run inside does nothing.
  std::vector<std::string> words = {program,        "--die-with-parent", "--unshare-pid", "--unshare-uts",
                                    "--unshare-net", "--unshare-ipc",    "--ro-bind",     "/",
                                    "/",            "--dev",             "/dev",          "--proc",
                                    "/proc",        "--tmpfs",           "/tmp",          "/bin/true"};
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // argv points into the strings of words, so words must stay unchanged until the spawn has
  // returned.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::string("no pipe to ask the sandbox: ") + std::strerror(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pipe's own descriptors close at exec, but the copies made by dup2 do not, so the child
  // keeps it as 1 and 2 alone.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // posix_spawn returns the error number itself; errno is not the place to look.
  if (spawned != 0) {
    ::close(out[0]);
    return program + " cannot be run: " + std::strerror(spawned);
  }
  std::string said;
  char buffer[512];
  // The read gives 0 once no write end is open, which is why this process closes its own out[1]
  // first.
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // Past the limit the output is still read but dropped, so a talkative child cannot block on a
    // full pipe. The size is tested before appending: 4095 bytes held plus a read of 512 gives
    // 4607 at the most.
    if (said.size() < 4096) said.append(buffer, static_cast<size_t>(got));
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Exit code 0 wins over any output, so warnings from a sandbox that works are not taken for a
  // reason.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
  if (!said.empty()) return said;
  if (WIFSIGNALED(status)) return program + " ended on signal " + std::to_string(WTERMSIG(status));
  return program + " failed with exit code " + std::to_string(WEXITSTATUS(status));
}

std::string WebSandbox::advice(const std::string& reason) {
  return std::string("WebKit's sandbox for web pages cannot start here (") + reason +
         ").\n"
         "It needs the kernel's namespaces, which containers often refuse. Run animora where they are allowed "
         "(outside the container, or a container that allows them), or, if you accept running web pages "
         "without that protection, start it yourself with " +
         kTurnOff + "=1.";
}

}  // namespace host
