/*
 * Keeps one process-wide cache object in a slot filled on first use, and measures or empties its
 * folder on disk. After a load, holdWithinCapacity sums the folder with currentDiskUsage and, past
 * the limit, calls removeAllCachedResponses, which deletes files itself only when
 * WebSession::clearCaches returns false. File errors go into error codes, so a missing folder
 * counts as empty.
 */
#include "platform/native/URLCache.h"

#include <system_error>

#include "platform/core/ProcessWide.h"
#include "platform/native/WebSession.h"
#include "platform/runtime/AppDirs.h"

namespace platform::native {

namespace fs = std::filesystem;

namespace {
std::shared_ptr<URLCache>& sharedSlot() {
  static std::shared_ptr<URLCache> cache;
  static const bool registered = ProcessWide::registerReset("URLCache", [] { cache.reset(); });
  (void)registered;
  return cache;
}
}  // namespace

URLCache::URLCache(uint64_t memoryCapacity, uint64_t diskCapacity, std::string diskPath)
    : memoryCapacity_(memoryCapacity), diskCapacity_(diskCapacity), diskPath_(std::move(diskPath)) {
  // The folder is a single name inside the caches folder.
  if (diskPath_.empty() || diskPath_.find('/') != std::string::npos || diskPath_ == "." || diskPath_ == "..")
    diskPath_ = "WebKitCache";
}

URLCache& URLCache::sharedURLCache() {
  auto& slot = sharedSlot();
  if (!slot) slot = std::make_shared<URLCache>(kDefaultMemory, kDefaultDisk, "WebKitCache");
  // The reference is good only while the slot, or another owner, holds this cache:
  // setSharedURLCache and resetShared can end its life.
  return *slot;
}

void URLCache::setSharedURLCache(std::shared_ptr<URLCache> cache) { sharedSlot() = std::move(cache); }

void URLCache::resetShared() { sharedSlot().reset(); }

fs::path URLCache::directory() const { return platform::AppDirs::cacheDirectory() / diskPath_; }

uint64_t URLCache::currentDiskUsage() const {
  std::error_code ec;
  uint64_t total = 0;
  if (!fs::is_directory(directory(), ec)) return 0;
  for (fs::recursive_directory_iterator it(directory(), fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    // An error code of its own per file: a failure in ec would end the walk, while a file that
    // can't be sized just adds nothing.
    std::error_code sizeError;
    if (it->is_regular_file(sizeError)) {
      const auto size = it->file_size(sizeError);
      if (!sizeError) total += size;
    }
  }
  return total;
}

void URLCache::removeAllCachedResponses() {
  ++emptied_;
  // A running engine empties its own caches; without one the folder is emptied here.
  if (WebSession::clearCaches()) return;
  std::error_code ec;
  for (fs::directory_iterator it(directory(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code removeError;
    fs::remove_all(it->path(), removeError);
  }
}

void URLCache::holdWithinCapacity() {
  // Usage equal to the capacity is kept: with 20971520 bytes allowed, one byte more empties
  // everything, not just the excess.
  if (currentDiskUsage() > diskCapacity_) removeAllCachedResponses();
}

}  // namespace platform::native
