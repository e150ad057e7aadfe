// Each exported video is kept under a name of its own: the next export, or
// the share removing the exporter's file, leaves the kept ones as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "apps/ExportCopy.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(ExportCopyTest, EachVideoKeepsItsOwnNameAfterTheExportersFileIsGone) {
  const fs::path dir = fs::path(ANIMORA_TEST_OUTPUT_DIR) / "export-copy" / std::to_string(::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir / "videotmp");
  const fs::path video = dir / "videotmp" / "__qoroutputvideo.mp4";
  const fs::path exports = dir / "exports";
  std::tm noon{};
  noon.tm_year = 2026 - 1900;
  noon.tm_mon = 11;
  noon.tm_mday = 18;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  const std::time_t when = std::mktime(&noon);

  std::ofstream(video) << "first film";
  const fs::path first = host::ExportCopy::keep(video, exports, when);
  EXPECT_EQ(first, exports / "animora-20261218-120000.mp4");
  std::ofstream(video) << "second film";  // the next export writes into the same file
  const fs::path second = host::ExportCopy::keep(video, exports, when);
  EXPECT_EQ(second, exports / "animora-20261218-120000-2.mp4");
  fs::remove(video);  // the share removes the exporter's file
  EXPECT_EQ(readAll(first), "first film");
  EXPECT_EQ(readAll(second), "second film");

  EXPECT_THROW(host::ExportCopy::keep(dir / "no-video.mp4", exports, when), fs::filesystem_error);
}

}  // namespace
