/*
 * Tunes the allocator and measures what a heap trim gives back, reporting zero when a reading
 * fails.
 */
#include "apps/HeapRelease.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace host {

size_t HeapRelease::residentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  unsigned long size = 0, resident = 0;
  const bool read = std::fscanf(statm, "%lu %lu", &size, &resident) == 2;
  std::fclose(statm);
  // The second statm field counts pages: 300 pages of 4096 bytes give 1228800.
  return read ? static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

void HeapRelease::configure() {
  if (!std::getenv("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedBytes));
  if (!std::getenv("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, kArenas);
}

size_t HeapRelease::afterScreensClosed() {
  const size_t before = residentBytes();
  malloc_trim(0);
  const size_t after = residentBytes();
  // The sizes are unsigned, so growth between the readings would wrap to a huge number.
  return before > after ? before - after : 0;
}

}  // namespace host
