/*
 * Holds the three folder paths in one static record and turns relative names into paths below
 * them. The getters, directory() and resolve() all read that record, which is filled with defaults
 * on first use or replaced by setFolders(). resolveIn() checks a name twice, first as text and
 * then by its real place on disk.
 */
#include "platform/runtime/AppDirs.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

struct Folders {
  bool set = false;
  fs::path application;
  fs::path storage;
  fs::path cache;
};

Folders& folders() {
  static Folders f;
  // The working directory is read once, at first use; changing it later does not move the default
  // folders.
  if (!f.set) {
    const fs::path root = fs::current_path() / "animora";
    f = {true, root / "app", root / "storage", root / "cache"};
  }
  return f;
}

// True when path lies at or under base (both already made canonical).
bool inside(const fs::path& base, const fs::path& path) {
  // Compares whole path parts: from /r/app, /r/app/a gives "a", but /r/apple gives "../apple" and
  // is refused, though it shares the prefix.
  const fs::path rel = path.lexically_relative(base);
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

void AppDirs::setRoot(const fs::path& root) {
  setFolders(root / "app", root / "storage", root / "cache");
}

void AppDirs::setFolders(const fs::path& application, const fs::path& storage, const fs::path& cache) {
  folders() = {true, fs::absolute(application), fs::absolute(storage), fs::absolute(cache)};
}

fs::path AppDirs::applicationDirectory() {
  return folders().application;
}
fs::path AppDirs::storageDirectory() {
  return folders().storage;
}
fs::path AppDirs::cacheDirectory() {
  return folders().cache;
}

fs::path AppDirs::directory(Folder folder) {
  switch (folder) {
    case Folder::Application:
      return applicationDirectory();
    case Folder::Storage:
      return storageDirectory();
    case Folder::Cache:
      return cacheDirectory();
  }
  return {};
}

void AppDirs::createWritableFolders() {
  fs::create_directories(storageDirectory());
  fs::create_directories(cacheDirectory());
}

std::optional<fs::path> AppDirs::resolve(Folder folder, std::string_view relative) {
  return resolveIn(directory(folder), relative);
}

std::optional<fs::path> AppDirs::resolveIn(const fs::path& base, std::string_view relative) {
  // System calls end a path at a zero byte, so the path opened would differ from the one checked.
  if (relative.find('\0') != std::string_view::npos) return std::nullopt;
  const fs::path rel(relative);
  if (rel.has_root_path()) return std::nullopt;
  // Gathers any climbing at the front: a/../b becomes b, a/../../b becomes ../b, so checking the
  // first part is enough.
  const fs::path normal = rel.lexically_normal();
  if (!normal.empty() && *normal.begin() == "..") return std::nullopt;
  const fs::path candidate = normal.empty() || normal == "." ? base : base / normal;
  std::error_code ec;
  // Accepts paths whose last parts don't exist yet. The base is resolved too, as it may itself lie
  // behind a link.
  const fs::path realBase = fs::weakly_canonical(base, ec);
  if (ec) return std::nullopt;
  const fs::path realPath = fs::weakly_canonical(candidate, ec);
  if (ec || !inside(realBase, realPath)) return std::nullopt;
  return candidate;
}

}  // namespace platform
