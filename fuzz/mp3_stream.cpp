// MP3 bytes from downloads (music, voice-overs, character sounds): the length
// scan and a bounded read of the decoded, resampled stream.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "platform/runtime/Mp3Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  double ms = platform::Mp3Stream::lengthMs(data, size);
  if (!(ms >= 0)) __builtin_trap();
  try {
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    platform::Mp3Stream stream(bytes);
    if (!stream.ok()) return 0;
    // A few seconds at most: enough to cross frame and window boundaries.
    int16_t out[4096 * 2];
    for (int i = 0; i < 40 && stream.read(out, 4096) > 0; ++i) {
    }
    stream.rewind();
    stream.read(out, 1024);
  } catch (const std::exception&) {
  }
  return 0;
}
