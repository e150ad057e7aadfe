#pragma once
// Gives the allocator's free memory back to the system. A film's screens
// (the editor, the player, an export) allocate tens of megabytes of pictures
// and sounds; once they are gone the allocator keeps most of those pages
// for reuse, and the idle host holds them for nothing. The host calls
// afterScreensClosed() when the stage goes asleep. Returns the bytes the
// process's resident set shrank by (0 when it did not).

#include <cstddef>

namespace host {

class HeapRelease {
 public:
  static size_t afterScreensClosed();
  // The process's resident memory now, in bytes (0 when unknown).
  static size_t residentBytes();
};

}  // namespace host
