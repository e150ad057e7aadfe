#pragma once
// Test material: an MPEG-1 Layer III stream of silent frames (128 kbit/s,
// 48 kHz, mono), 24 ms of sound per 384-byte frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/ByteArray.h"

namespace testing_mp3 {

inline std::vector<uint8_t> silentMp3Frames(int frames) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(frames) * 384);
  for (int i = 0; i < frames; ++i) {
    const uint8_t header[4] = {0xFF, 0xFB, 0x94, 0xC4};
    out.insert(out.end(), header, header + 4);
    out.insert(out.end(), 380, 0);
  }
  return out;
}

// Frames for a sound of about `ms` milliseconds (a multiple of 24 ms).
inline std::shared_ptr<platform::ByteArray> silentMp3(double ms) {
  auto bytes = silentMp3Frames(static_cast<int>(ms / 24.0 + 0.5));
  return std::make_shared<platform::ByteArray>(std::move(bytes));
}

}  // namespace testing_mp3
