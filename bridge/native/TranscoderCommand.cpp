/*
 * Turns a caller's ffmpeg argument list into the one to run, checking the files it names on the
 * way. build walks the list once, tells flags from options with values, and adds or replaces
 * arguments where needed; the first failed check makes the command refused and leaves it without
 * arguments. Flags that persist are only noted in the command, and commit adds them to a
 * process-wide set that later builds put in front. That set is guarded by a mutex.
 */
#include "bridge/native/TranscoderCommand.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>

#include "platform/core/ProcessWide.h"
#include "platform/runtime/AppDirs.h"

namespace kestrova::native {

namespace fs = std::filesystem;

namespace {

// The tool's own options that take no value (FFmpeg 5.1). Boolean ones may
// also be written with a "no" prefix.
const std::set<std::string_view>& flags() {
  // Names stand without their dash. A flag missing here would be taken for an option with a value
  // and swallow the argument after it.
  static const std::set<std::string_view> names = {
      "y", "n", "hide_banner", "ignore_unknown", "copy_unknown", "recast_media", "benchmark", "benchmark_all",
      "stdin", "dump", "hex", "re", "copyts", "start_at_zero", "shortest", "bitexact", "copyinkf", "accurate_seek",
      "stats", "debug_ts", "xerror", "vn", "an", "sn", "dn", "autorotate", "autoscale", "find_stream_info",
      "fix_sub_duration", "force_fps", "psnr", "qphist", "vstats", "report", "auto_conversion_filters", "L",
      "version", "buildconf", "formats", "muxers", "demuxers", "devices", "codecs", "decoders", "encoders", "bsfs",
      "protocols", "filters", "pix_fmts", "layouts", "sample_fmts", "dispositions", "colors", "hwaccels"};
  return names;
}

// The tool's options whose value names a file it reads or writes.
const std::set<std::string_view>& fileOptions() {
  static const std::set<std::string_view> names = {
      "progress", "vstats_file", "sdp_file", "filter_complex_script", "filter_script", "attach", "dump_attachment",
      "passlogfile", "fpre"};
  return names;
}

const std::set<std::string_view>& codecOptions() {
  static const std::set<std::string_view> names = {"c", "codec", "acodec"};
  return names;
}

const std::set<std::string_view>& persistentFlags() {
  static const std::set<std::string_view> names = {"-y", "-hide_banner"};
  return names;
}

std::set<std::string>& persisted() {
  static std::set<std::string> flagsOn;
  // Callers hold persistedMutex when they come here, so registerReset must only store the hook:
  // running it at once would lock the same mutex twice.
  static const bool registered =
      platform::ProcessWide::registerReset("TranscoderCommand", [] { TranscoderCommand::resetPersistentOptions(); });
  (void)registered;
  return flagsOn;
}

// Runs may be made from several threads at once (the exporter's sound track
// beside its video encode): the persistent options are read and changed under this.
std::mutex& persistedMutex() {
  static std::mutex m;
  return m;
}

// A lone "-" is not an option, so build treats it as an output file, which isWorkFile then
// refuses.
bool isOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// The option's name without its dash and stream specifier ("-b:a" -> "b").
std::string baseName(const std::string& arg) {
  const size_t colon = arg.find(':');
  // The count is colon - 1 because the dash at index 0 is skipped. Without a colon the rest of the
  // argument is the name.
  return arg.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
}

bool takesNoValue(const std::string& base) {
  if (flags().count(base)) return true;
  // "nostats" is looked up as "stats". The size test leaves at least one character after the
  // prefix.
  return base.size() > 2 && base.compare(0, 2, "no") == 0 && flags().count(std::string_view(base).substr(2));
}

bool endsWithMp3(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".mp3";
}

// A URL scheme at the start ("http:", "pipe:", ...).
bool hasScheme(const std::string& s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (size_t i = 1; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ':') return true;
    // A character not allowed in a scheme ends the search, so the colon in "a/b:c" does not count,
    // while "c:/x" does read as a scheme.
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

std::string withoutFilePrefix(const std::string& s) { return s.rfind("file:", 0) == 0 ? s.substr(5) : s; }

// Expects path already canonical, since only the folder is resolved here. The comparison goes by
// path components: with folder /w/cache, /w/cache2/a gives "../cache2/a" and is outside, though a
// plain prefix test would accept it. The folder itself gives "." and is refused too.
bool inside(const fs::path& folder, const fs::path& path) {
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(folder, ec);
  if (ec || base.empty()) return false;
  const fs::path rel = path.lexically_relative(base);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

}  // namespace

bool TranscoderCommand::isWorkFile(const std::string& value) {
  // A zero byte is refused because a program argument ends there, so the tool would see a shorter
  // path than the one checked.
  if (value.empty() || value == "-" || value.find('\0') != std::string::npos) return false;
  const std::string name = withoutFilePrefix(value);
  if (name.empty() || hasScheme(name)) return false;
  std::error_code ec;
  fs::path path = fs::path(name);
  if (path.is_relative()) path = fs::current_path(ec) / path;
  if (ec) return false;
  // The weak form accepts a path whose last parts do not exist yet, as is usual for an output
  // file.
  const fs::path real = fs::weakly_canonical(path, ec);  // links and ".." resolved
  if (ec) return false;
  return inside(platform::AppDirs::cacheDirectory(), real) || inside(platform::AppDirs::storageDirectory(), real);
}

bool TranscoderCommand::refuse(const std::string& why) {
  // Only the first reason is kept. The constant false lets checkFile return the refusal directly.
  if (error_.empty()) error_ = why;
  return false;
}

bool TranscoderCommand::checkFile(const std::string& option, const std::string& value) {
  if (isWorkFile(value)) return true;
  return refuse((option.empty() ? std::string("output") : option) + " \"" + value +
                "\" is not a file inside the work folders");
}

// With "-y" persisted, the arguments -i /w/a.MP3 /w/o.m4a become -y -f mp3 -protocol_whitelist
// file -i /w/a.MP3 /w/o.m4a, provided both files lie in the work folders. A refusal does not stop
// the loop; the arguments are cleared after it.
TranscoderCommand TranscoderCommand::build(const std::vector<std::string>& args) {
  TranscoderCommand cmd;
  std::vector<std::string>& out = cmd.arguments_;
  {
    std::lock_guard<std::mutex> lock(persistedMutex());
    for (const std::string& flag : persisted()) {
      // A flag the caller already gives is not added a second time.
      if (std::find(args.begin(), args.end(), flag) == args.end()) out.push_back(flag);
    }
  }
  bool formatForced = false;  // a "-f" among the options of the file being described
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!isOption(arg)) {  // an output file
      cmd.checkFile("", arg);
      out.push_back(arg);
      // "-f" applies to one file only, so the next file starts without a forced format.
      formatForced = false;
      continue;
    }
    const std::string base = baseName(arg);
    if (takesNoValue(base)) {
      if (persistentFlags().count(arg)) cmd.persistent_.push_back(arg);
      out.push_back(arg);
      continue;
    }
    if (i + 1 >= args.size()) {  // the tool reports the missing value itself
      out.push_back(arg);
      continue;
    }
    // Taking the value here moves the index past it, so a value starting with a dash, such as
    // "-1", is not read as an option.
    std::string value = args[++i];
    if (base == "i") {
      std::string whitelist = "file";
      if (value.rfind("concat:", 0) == 0) {
        whitelist = "concat,file";
        std::string_view parts = std::string_view(value).substr(7);
        while (true) {
          const size_t bar = parts.find('|');
          // Each part between bars is checked by itself. For the last one bar is npos and substr
          // takes the rest; an empty part, as after a trailing bar, is refused.
          cmd.checkFile("input", std::string(parts.substr(0, bar)));
          if (bar == std::string_view::npos) break;
          parts.remove_prefix(bar + 1);
        }
      } else {
        cmd.checkFile("input", value);
        if (!formatForced && endsWithMp3(withoutFilePrefix(value))) {
          out.push_back("-f");
          out.push_back("mp3");
        }
      }
      // Written before the "-i" pushed below, because ffmpeg applies input options to the input
      // that follows them.
      out.push_back("-protocol_whitelist");
      out.push_back(whitelist);
      formatForced = false;
    } else if (fileOptions().count(base)) {
      cmd.checkFile(arg, value);
    } else if (codecOptions().count(base) && value == kLegacyAacEncoder) {
      value = kAacEncoder;
    } else if (base == "f") {
      formatForced = true;
    }
    out.push_back(arg);
    out.push_back(value);
  }
  if (cmd.refused()) cmd.arguments_.clear();
  return cmd;
}

void TranscoderCommand::commit(const TranscoderCommand& command) {
  // A refused command may have noted flags before or after its failed check, and none of them may
  // reach later runs.
  if (command.refused()) return;
  std::lock_guard<std::mutex> lock(persistedMutex());
  for (const std::string& flag : command.persistent_) persisted().insert(flag);
}

void TranscoderCommand::resetPersistentOptions() {
  std::lock_guard<std::mutex> lock(persistedMutex());
  persisted().clear();
}

}  // namespace kestrova::native
