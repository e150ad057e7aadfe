#pragma once
// The shared cache of the page views' responses: a memory part and a disk
// part kept in a folder of the caches folder (diskPath). The page engine
// keeps the responses; this object gives its capacities and its folder,
// holds the disk part within its capacity after every finished load (a
// disk part grown past it is emptied), and empties both parts on
// removeAllCachedResponses. With both capacities 0 nothing is cached: page
// views made from then on use the engine's no-cache model.
//
// sharedURLCache() is the process's: until the launch sets one
// (setSharedURLCache) it is one of kDefaultMemory / kDefaultDisk bytes in
// the folder "WebKitCache". resetShared() forgets it (tests).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace platform::native {

class URLCache {
 public:
  static constexpr uint64_t kDefaultMemory = uint64_t{4} * 1024 * 1024;
  static constexpr uint64_t kDefaultDisk = uint64_t{20} * 1024 * 1024;

  URLCache(uint64_t memoryCapacity, uint64_t diskCapacity, std::string diskPath);

  static URLCache& sharedURLCache();
  static void setSharedURLCache(std::shared_ptr<URLCache> cache);
  static void resetShared();

  uint64_t memoryCapacity() const { return memoryCapacity_; }
  uint64_t diskCapacity() const { return diskCapacity_; }
  void setMemoryCapacity(uint64_t bytes) { memoryCapacity_ = bytes; }
  void setDiskCapacity(uint64_t bytes) { diskCapacity_ = bytes; }
  const std::string& diskPath() const { return diskPath_; }
  // The disk part's folder (inside the caches folder).
  std::filesystem::path directory() const;
  // Bytes the disk part holds now.
  uint64_t currentDiskUsage() const;
  // Whether page views cache at all.
  bool caches() const { return memoryCapacity_ > 0 || diskCapacity_ > 0; }

  void removeAllCachedResponses();
  // After a finished load: empties the disk part when it holds more than its capacity.
  void holdWithinCapacity();
  // How often the cache was emptied (by either of the two above).
  int emptied() const { return emptied_; }

 private:
  uint64_t memoryCapacity_, diskCapacity_;
  std::string diskPath_;
  int emptied_ = 0;
};

}  // namespace platform::native
