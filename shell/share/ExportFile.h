#pragma once
// A file of the export folder, reached so that nothing outside the folder is
// ever read or removed. The path must be absolute and name, below the folder
// (as given, or as it resolves), a chain of folders ending in a regular file,
// with no ".." in it; each step is opened from the one before without
// following a symbolic link. So a link placed in the folder (to a file or a
// folder elsewhere), a path climbing out with "..", a path elsewhere, a
// folder, a device or a pipe are all refused. Only the export folder itself
// may be reached through links (it is the application's own setting).
//
// read() gives the whole file, taken from the opened descriptor after it was
// found to be a regular file of at most maxBytes; remove() unlinks such a
// file. Both answer why they refused (for the log; never the path's bytes).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kestrova::shell {

class ExportFile {
 public:
  ExportFile() = delete;

  struct Contents {
    std::optional<std::string> bytes;  // none when refused
    std::string refusal;               // why, when refused
  };

  [[nodiscard]] static Contents read(const std::filesystem::path& folder, const std::filesystem::path& file,
                                     uintmax_t maxBytes);
  // Empty when the file was removed; otherwise why not.
  [[nodiscard]] static std::string remove(const std::filesystem::path& folder, const std::filesystem::path& file);
};

}  // namespace kestrova::shell
