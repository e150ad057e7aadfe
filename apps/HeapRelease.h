#pragma once
// Gives the allocator's free memory back to the system. A film's screens
// (the editor, the player, an export) allocate tens of megabytes of pictures
// and sounds; once they are gone the allocator keeps most of those pages
// for reuse, and the idle host holds them for nothing. The host calls
// afterScreensClosed() when the stage goes asleep. Returns the bytes the
// process's resident set shrank by (0 when it did not).
//
// configure(), called first thing, sets the allocator up for a host that
// lives long and draws large pictures: a block of kMappedBytes or more
// (a stage frame, a decoded atlas, an export's frame) is mapped on its own
// and goes back to the system when freed, instead of the allocator raising
// that threshold to the largest block freed so far and keeping such blocks
// in its heaps, where small blocks allocated between them pin the pages;
// and the host's threads (page engine, render workers, decoders) share
// kArenas heaps instead of one heap per thread, each holding its own free
// pages. A setting the user made (MALLOC_MMAP_THRESHOLD_, MALLOC_ARENA_MAX)
// is kept.

#include <cstddef>

namespace host {

class HeapRelease {
 public:
  static constexpr size_t kMappedBytes = size_t(1) << 20;
  static constexpr int kArenas = 2;
  static void configure();
  static size_t afterScreensClosed();
  // The process's resident memory now, in bytes (0 when unknown).
  static size_t residentBytes();
};

}  // namespace host
