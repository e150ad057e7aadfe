/*
 * Runs ffmpeg as a child process and waits for it to finish. writeTone builds the argument list,
 * run starts the program and returns its exit code, and both a failed start and a non-zero code
 * become exceptions.
 */
#include "tools/samplegen/ToneEncoder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace samplegen {

namespace {

// Gives the shortest form with up to six significant digits: 2.0 becomes "2" and 0.25 stays
// "0.25".
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The pointers borrow from args, which must stay unchanged until the child has been started.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, and takes args[0] as a path without searching
  // PATH.
  int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  // A child ended by a signal has no exit code; -1 makes writeTone treat it as a failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

void ToneEncoder::writeTone(const std::string& path, int frequencyHz, double seconds) {
  std::vector<std::string> args = {FFMPEG,      "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
                                   "-i",        "sine=frequency=" + std::to_string(frequencyHz) +
                                                    ":sample_rate=44100:duration=" + number(seconds),
                                   "-ac",       "1",        "-c:a",         "libmp3lame", "-b:a", "64k",
                                   "-fflags",   "+bitexact", "-flags:a",    "+bitexact", "-map_metadata", "-1",
                                   "-id3v2_version", "0",   "-f",           "mp3",       path};
  int code = run(args);
  if (code != 0) throw std::runtime_error("ffmpeg failed with " + std::to_string(code) + " writing " + path);
}

}  // namespace samplegen
