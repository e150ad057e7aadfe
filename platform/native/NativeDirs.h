#pragma once
// The phone's per-application folders that the native side names, placed
// under the storage folder: "Documents" (user documents; also where earlier
// versions left files) and "Library" (the system's own stores).

#include <filesystem>

namespace platform::native {

class NativeDirs {
 public:
  NativeDirs() = delete;
  static std::filesystem::path documentsDirectory();
  static std::filesystem::path libraryDirectory();
};

}  // namespace platform::native
