#include "apps/ExportProgress.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/shell/VideoHelper.h"
#include "apps/Console.h"
#include "app/shell/VideoProbe.h"
#include "platform/core/EventDispatcher.h"

namespace host {

namespace {
constexpr int kWidth = 40;
int lastShown = -1;  // the percentage drawn last; -1: no bar drawn since the last one ended
}  // namespace

std::string ExportProgress::bar(double percent) {
  const int whole = static_cast<int>(std::lround(std::fmin(100, std::fmax(0, percent))));
  const int filled = whole * kWidth / 100;
  char tail[8];
  std::snprintf(tail, sizeof tail, "] %3d%%", whole);
  return "export [" + std::string(filled, '#') + std::string(kWidth - filled, '.') + tail;
}

std::string ExportProgress::summary(const std::string& path) {
  const kestrova::app::VideoProbe::Info info = kestrova::app::VideoProbe::probe(path);
  if (!info.readable) return "";
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s == "H264" ? std::string("H.264") : s;
  };
  char line[256];
  std::snprintf(line, sizeof line, "%s %dx%d %g fps, %s %d Hz %d ch, %.2f s", upper(info.videoCodec).c_str(),
                info.width, info.height, std::round(info.frameRate * 100) / 100, upper(info.audioCodec).c_str(),
                info.sampleRate, info.channels, info.duration);
  return line;
}

void ExportProgress::finished(const std::string& path) {
  const std::string line = summary(path);
  // A film shorter than its stated length stops reporting before 100: the
  // video is made, so its bar is drawn full before the result.
  if (lastShown >= 0) Console::instance().showBar(bar(100));
  lastShown = -1;
  // One write: a log line from another thread cannot come between the two.
  Console::instance().say("video: " + path + "\n" + (line.empty() ? "(the file cannot be read)" : line));
}

void ExportProgress::attach() {
  // Owned by nobody and capturing nothing that can die: it lives with the process.
  static const platform::Listener listener = platform::makeListener([](platform::Event& e) {
    const int whole = static_cast<int>(std::lround(e.data().toNumber()));
    if (whole == lastShown) return;
    // Into a file or a pipe, where each bar is a line of its own: every tenth.
    if (!Console::instance().barInPlace() && whole < 100 && lastShown >= 0 && whole / 10 == lastShown / 10) return;
    lastShown = whole;
    Console::instance().showBar(bar(whole));
    if (whole >= 100) {
      Console::instance().endBar();
      lastShown = -1;
    }
  });
  kestrova::app::VideoHelper::instance()->addEventListener(kestrova::app::VideoHelper::EVENT_PROGRESS, listener);
}

}  // namespace host
