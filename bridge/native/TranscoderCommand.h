#pragma once
// One transcoder command line as the ffmpeg program is given it, made from
// the tool's arguments (without a program name), or refused.
//
// - Every input gets "-protocol_whitelist file" ("concat,file" for a
//   "concat:" join), so no input reaches anything but local files; an input
//   named *.mp3 without a forced format gets "-f mp3", so downloaded bytes are
//   never read as another format (a playlist, say).
// - The encoder "libfaac", which this FFmpeg lacks, becomes "aac".
// - The global options -y and -hide_banner, once given in a run that was
//   started (commit), stay on for every later run of the process, as they did
//   when the tool ran inside the process.
// - A command is refused when an input, an output or a file named by one of
//   the tool's file options is not a local file inside the work folders (the
//   application's cache and storage folders): with a protocol prefix, as "-"
//   (standard input or output), or outside the folders.
//
// Options are told apart as the tool itself does: its own options that take
// no value are listed; every other option (the tool's or a library's) takes
// the argument after it. Filter graphs and library option values are passed
// as they are.

#include <string>
#include <vector>

namespace kestrova::native {

class TranscoderCommand {
 public:
  static constexpr const char* kLegacyAacEncoder = "libfaac";
  static constexpr const char* kAacEncoder = "aac";

  static TranscoderCommand build(const std::vector<std::string>& args);

  bool refused() const { return !error_.empty(); }
  // Why the command was refused; empty when it was not.
  const std::string& error() const { return error_; }
  // The arguments for the ffmpeg program, without a program name.
  const std::vector<std::string>& arguments() const { return arguments_; }

  // Keeps the persistent global options of a command that is being run.
  static void commit(const TranscoderCommand& command);
  // Forgets them (between tests).
  static void resetPersistentOptions();

  // True when path names a file inside the work folders; a relative path is
  // taken from the current directory.
  static bool isWorkFile(const std::string& path);

 private:
  bool refuse(const std::string& why);
  bool checkFile(const std::string& option, const std::string& value);

  std::vector<std::string> arguments_;
  std::vector<std::string> persistent_;
  std::string error_;
};

}  // namespace kestrova::native
