/*
 * Supplies a device id, strips markup and prunes the caches folder. The pruning relies on
 * listDeep's sorted, parent-first order, since entries are chosen by position alone.
 */
#include "shell/app/ObjectHelpers.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/native/DeviceId.h"
#include "platform/runtime/AppDirs.h"

namespace kestrova::shell {

namespace fs = std::filesystem;

std::string ObjectHelpers::getUuid() { return platform::native::DeviceId::value(); }

std::string ObjectHelpers::removeHTML(const std::string& text) {
  std::string out;
  // Each bracket of either kind starts a new piece, and only even pieces are kept: "a<b>c" has
  // pieces a, b and c and gives "ac".
  size_t piece = 0;  // position of the piece being read
  for (char c : text) {
    if (c == '<' || c == '>') {
      ++piece;
    } else if (piece % 2 == 0) {
      out += c;
    }
  }
  return out;
}

namespace {

// Every entry under dir, relative, a folder before what it holds, names in order.
void listDeep(const fs::path& base, const fs::path& relative, std::vector<fs::path>& out) {
  std::error_code ec;
  std::vector<fs::path> names;
  for (const auto& e : fs::directory_iterator(base / relative, ec)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    fs::path entry = relative / name;
    out.push_back(entry);
    // symlink_status does not follow links, so a link to a folder is listed but not entered, which
    // keeps the walk from looping.
    if (fs::is_directory(fs::symlink_status(base / entry, ec))) listDeep(base, entry, out);
  }
}

}  // namespace

void ObjectHelpers::deleteCaches() {
  fs::path caches = platform::AppDirs::cacheDirectory();
  std::vector<fs::path> entries;
  listDeep(caches, {}, entries);
  if (entries.size() <= 6) return;
  // With 8 entries, positions 1 to 3 go and 0 and 4 to 7 stay. The size check above also keeps the
  // unsigned subtraction from wrapping.
  for (size_t i = 1; i <= entries.size() - 5; ++i) {
    std::error_code ec;
    // An entry already removed along with its folder is no error here.
    fs::remove_all(caches / entries[i], ec);
  }
}

}  // namespace kestrova::shell
