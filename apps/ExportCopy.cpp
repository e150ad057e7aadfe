#include "apps/ExportCopy.h"

#include <string>
#include <system_error>

namespace host {

namespace fs = std::filesystem;

fs::path ExportCopy::keep(const fs::path& video, const fs::path& folder, std::time_t when) {
  fs::create_directories(folder);
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = std::string("animora-") + stamp;
  for (int n = 1;; ++n) {
    fs::path kept = folder / (base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".mp4");
    std::error_code ec;
    if (fs::exists(kept, ec)) continue;
    // A copy, never a link: the exporter writes its next video into the
    // same file. The copy never overwrites.
    if (fs::copy_file(video, kept, fs::copy_options::none, ec)) return kept;
    if (ec == std::errc::file_exists) continue;
    throw fs::filesystem_error("the video cannot be kept", video, kept, ec);
  }
}

}  // namespace host
