#pragma once
// A file or folder on disk, named by its path: whether it exists, is a
// folder or is hidden (its name starts with "."), its file:// URL and the
// listing of a folder. Nothing is read or written; loads go through
// URLLoader with the file's URL.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace platform {

class File;
using FileRef = std::shared_ptr<File>;

class File : public Object {
  PLATFORM_OBJECT(File)
 public:
  explicit File(std::string nativePath);

  const std::string& nativePath() const { return nativePath_; }
  // The last segment of the path.
  std::string name() const;
  // "file://" + the absolute path, each byte outside A-Z a-z 0-9 and
  // "/-_.~" percent-encoded.
  std::string url() const;
  bool exists() const;
  bool isDirectory() const;
  bool isHidden() const;
  // The entries of a folder, sorted by name; empty for anything else.
  std::vector<FileRef> getDirectoryListing() const;

 private:
  std::string nativePath_;
};

}  // namespace platform
