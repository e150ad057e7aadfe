// The host's allocator settings: a large block (a stage frame, a decoded
// picture) goes back to the system as soon as it is freed, also when it is
// not the first such block and small blocks were allocated after it (which
// would pin it inside the allocator's heap).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "apps/HeapRelease.h"

// Under AddressSanitizer its own allocator (with its quarantine of freed
// blocks) stands in for the C library's, whose settings are tested here.
#if defined(__SANITIZE_ADDRESS__)
#define HEAP_RELEASE_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_RELEASE_OWN_ALLOCATOR 1
#endif
#endif

namespace host {
namespace {

TEST(HeapReleaseTest, ALargeBlockFreedLeavesTheResidentSetAtOnce) {
#ifdef HEAP_RELEASE_OWN_ALLOCATOR
  GTEST_SKIP() << "the sanitizer's allocator replaces the C library's";
#endif
  HeapRelease::configure();
  ASSERT_GT(HeapRelease::residentBytes(), 0u);
  constexpr size_t kBlock = 8u << 20;  // a 1242 x 2208 frame is about 11 MB, 750 x 1334 about 4 MB
  std::vector<void*> small;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    void* block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5a, kBlock);
    small.push_back(std::malloc(64));  // allocated after it
    const size_t holding = HeapRelease::residentBytes();
    std::free(block);
    const size_t freed = HeapRelease::residentBytes();
    EXPECT_GE(holding, freed + kBlock * 7 / 8);
  }
  for (void* s : small) std::free(s);
}

}  // namespace
}  // namespace host
