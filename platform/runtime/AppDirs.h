#pragma once
// The application's folders: the read-only resources (application
// directory), the persistent storage and the cache. setRoot puts all three
// under one root as app/, storage/ and cache/; setFolders places them one by
// one. Until either is called the root is "animora" in the working directory.
//
// resolve turns a relative path from outside input into a path inside one of
// the folders, and refuses (nullopt) absolute paths, paths that climb out with
// "..", and paths that leave the folder through a symbolic link.

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

class AppDirs {
 public:
  enum class Folder { Application, Storage, Cache };

  AppDirs() = delete;

  static void setRoot(const std::filesystem::path& root);
  static void setFolders(const std::filesystem::path& application, const std::filesystem::path& storage,
                         const std::filesystem::path& cache);

  static std::filesystem::path applicationDirectory();
  static std::filesystem::path storageDirectory();
  static std::filesystem::path cacheDirectory();
  static std::filesystem::path directory(Folder folder);

  // Creates the storage and cache folders when missing; throws
  // std::filesystem::filesystem_error when that fails.
  static void createWritableFolders();

  static std::optional<std::filesystem::path> resolve(Folder folder, std::string_view relative);
  static std::optional<std::filesystem::path> resolveIn(const std::filesystem::path& base,
                                                        std::string_view relative);
};

}  // namespace platform
