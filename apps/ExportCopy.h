#pragma once
// Where the person finds an exported film: the exporter writes every video
// to one fixed file in the cache (the next export overwrites it, and a share
// removes it once uploaded), so the host keeps each one under a name of its
// own in a folder of the data folder, "exports/animora-YYYYMMDD-HHMMSS.mp4"
// (local time; "-2", "-3", ... when that name is taken). keep() answers the
// kept file's path and throws std::filesystem::filesystem_error when the
// video cannot be kept.

#include <ctime>
#include <filesystem>

namespace host {

class ExportCopy {
 public:
  ExportCopy() = delete;

  static std::filesystem::path keep(const std::filesystem::path& video, const std::filesystem::path& folder,
                                    std::time_t when);
};

}  // namespace host
