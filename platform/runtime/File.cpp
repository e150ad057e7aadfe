/*
 * Answers questions about a stored path by asking the file system afresh on each call, so results
 * follow changes on disk. Errors are taken as error codes and become false or a shorter listing.
 */
#include "platform/runtime/File.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace platform {

namespace fs = std::filesystem;

const ClassInfo& File::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<File>("File", &Object::staticClassInfo())
          .custom("nativePath", [](const File& f) { return Value(f.nativePath()); })
          .custom("name", [](const File& f) { return Value(f.name()); })
          .custom("url", [](const File& f) { return Value(f.url()); })
          .custom("exists", [](const File& f) { return Value(f.exists()); })
          .custom("isDirectory", [](const File& f) { return Value(f.isDirectory()); })
          .custom("isHidden", [](const File& f) { return Value(f.isHidden()); })
          .build();
  return info;
}

File::File(std::string nativePath) : nativePath_(std::move(nativePath)) {}

std::string File::name() const {
  fs::path p(nativePath_);
  // A trailing slash leaves no file name: "/a/b/" steps back to "/a/b" and yields "b".
  if (!p.has_filename()) p = p.parent_path();
  return p.filename().string();
}

std::string File::url() const {
  static const char* hex = "0123456789ABCDEF";
  std::error_code ec;
  fs::path absolute = fs::absolute(fs::path(nativePath_), ec);
  // Normalising is purely textual, so ".." is folded without resolving links. If no absolute path
  // can be formed, the path is used as given.
  std::string path = ec ? nativePath_ : absolute.lexically_normal().string();
  std::string out = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // The high half of the byte goes first: a space, 0x20, becomes "%20".
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

bool File::exists() const {
  std::error_code ec;
  return fs::exists(fs::path(nativePath_), ec);
}

bool File::isDirectory() const {
  std::error_code ec;
  return fs::is_directory(fs::path(nativePath_), ec);
}

bool File::isHidden() const {
  std::string n = name();
  return !n.empty() && n[0] == '.';
}

std::vector<FileRef> File::getDirectoryListing() const {
  std::vector<FileRef> listing;
  std::error_code ec;
  if (!fs::is_directory(fs::path(nativePath_), ec)) return listing;
  // An error ends the walk and keeps the entries found so far.
  for (fs::directory_iterator it(fs::path(nativePath_), ec), end; !ec && it != end; it.increment(ec))
    listing.push_back(std::make_shared<File>(it->path().string()));
  // Directory order is unspecified, so sorting makes it repeatable. Names compare by byte, putting
  // "B" before "a".
  std::sort(listing.begin(), listing.end(),
            [](const FileRef& a, const FileRef& b) { return a->name() < b->name(); });
  return listing;
}

}  // namespace platform
