#include "apps/ExportProgress.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "app/shell/VideoHelper.h"
#include "platform/core/EventDispatcher.h"

namespace host {

namespace {
constexpr int kWidth = 40;
}  // namespace

std::string ExportProgress::bar(double percent) {
  const int whole = static_cast<int>(std::lround(std::fmin(100, std::fmax(0, percent))));
  const int filled = whole * kWidth / 100;
  char tail[8];
  std::snprintf(tail, sizeof tail, "] %3d%%", whole);
  return "export [" + std::string(filled, '#') + std::string(kWidth - filled, '.') + tail;
}

void ExportProgress::attach() {
  static int last = -1;
  // Owned by nobody and capturing nothing that can die: it lives with the process.
  static const platform::Listener listener = platform::makeListener([](platform::Event& e) {
    const int whole = static_cast<int>(std::lround(e.data().toNumber()));
    if (whole == last) return;
    last = whole;
    std::printf("\r%s%s", bar(whole).c_str(), whole >= 100 ? "\n" : "");
    std::fflush(stdout);
    if (whole >= 100) last = -1;
  });
  kestrova::app::VideoHelper::instance()->addEventListener(kestrova::app::VideoHelper::EVENT_PROGRESS, listener);
}

}  // namespace host
