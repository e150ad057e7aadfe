// Cost of a cache flush after one small entry of a large domain changed:
// the per-entry flush (change notes) against a full rewrite of the domain
// (what storing a domain as one row cost), in the same process on the same
// file. Prints time and bytes per flush and their ratios.
//
//   storage_flush_bench [entries] [entryBytes] [flushes]   (default 2000 16384 20)

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/core/ByteArray.h"
#include "platform/runtime/SharedObject.h"

using platform::ByteArray;
using platform::SharedObject;
using platform::Value;

namespace {

struct Result {
  double msPerFlush = 0;
  double bytesPerFlush = 0;
};

// Changes one small entry per round and flushes; wholeDomain notes the domain
// instead of the entry, so the flush rewrites every row of it.
Result measure(SharedObject& so, int flushes, bool wholeDomain) {
  Result r;
  double bytes = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < flushes; ++i) {
    std::string key = "e" + std::to_string(i % 50);
    so.data().get("texture").set(key, Value(ByteArray::fromString("changed " + std::to_string(i))));
    if (wholeDomain)
      so.noteMember("texture");
    else
      so.noteEntry("texture", key);
    so.flush();
    bytes += static_cast<double>(so.lastFlush().bytesWritten);
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  r.msPerFlush = ms / flushes;
  r.bytesPerFlush = bytes / flushes;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int entries = argc > 1 ? std::atoi(argv[1]) : 2000;
  size_t entryBytes = argc > 2 ? static_cast<size_t>(std::atol(argv[2])) : 16384;
  int flushes = argc > 3 ? std::atoi(argv[3]) : 20;
  auto dir = std::filesystem::temp_directory_path() / ("animora-storage-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  SharedObject::setStorageDirectory(dir.string());

  auto so = SharedObject::getLocal("animora");
  so->setChangeNotes(true);
  std::mt19937 random(7);
  Value domain = Value::map();
  std::string bytes(entryBytes, '\0');
  for (int i = 0; i < entries; ++i) {
    for (auto& b : bytes) b = static_cast<char>(random());  // as compressed entries are: no redundancy
    domain.set("e" + std::to_string(i), Value(ByteArray::fromString(bytes)));
  }
  so->data().set("texture", domain);
  so->noteMember("texture");
  so->flush();
  std::printf("domain: %d entries of %zu bytes (%.1f MB), %d flushes each\n", entries, entryBytes,
              static_cast<double>(entries) * static_cast<double>(entryBytes) / 1e6, flushes);

  Result perEntry = measure(*so, flushes, false);
  Result rewrite = measure(*so, std::max(1, flushes / 4), true);  // the baseline is slow
  std::printf("per-entry flush:    %10.3f ms  %12.0f bytes\n", perEntry.msPerFlush, perEntry.bytesPerFlush);
  std::printf("full rewrite flush: %10.3f ms  %12.0f bytes\n", rewrite.msPerFlush, rewrite.bytesPerFlush);
  std::printf("ratio (rewrite / per-entry): time %.1fx, bytes %.0fx\n",
              rewrite.msPerFlush / perEntry.msPerFlush, rewrite.bytesPerFlush / perEntry.bytesPerFlush);
  so.reset();
  SharedObject::closeAll();
  std::filesystem::remove_all(dir);
  return 0;
}
