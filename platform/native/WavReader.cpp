/*
 * Decodes WAV bytes by walking the chunks to find the format and samples, checking the format's
 * ranges, then averaging channels and resampling. Chunk lengths come from the input, so each is
 * compared with the bytes left before it is relied on. The walk stops at the data chunk, so a
 * format chunk must come before it.
 */
#include "platform/native/WavReader.h"

#include <cmath>
#include <cstring>

#include "platform/native/PcmReceiver.h"

namespace platform::native {

namespace {

// The top byte is widened to unsigned first, since shifting 128 or more left by 24 does not fit an
// int.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct Format {
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
};

// One sample as a value in [-1, 1).
double sampleAt(const uint8_t* p, uint16_t bits) {
  switch (bits) {
    case 8:
      // 8-bit samples are unsigned with silence at 128: 0 gives -1 and 255 gives about 0.992.
      return (static_cast<int>(p[0]) - 128) / 128.0;
    case 16:
      return static_cast<int16_t>(le16(p)) / 32768.0;
    case 24: {
      int32_t v = p[0] | p[1] << 8 | p[2] << 16;
      // Extends the sign from bit 23: 0xFFFFFF becomes -1 and 0x800000 becomes -8388608, which
      // scales to -1.0.
      if (v & 0x800000) v -= 0x1000000;
      return v / 8388608.0;
    }
    default:
      // Stands for 32 bits only, as read() turns away other widths before decoding.
      return static_cast<int32_t>(le32(p)) / 2147483648.0;
  }
}

}  // namespace

std::optional<std::vector<int16_t>> WavReader::read(const uint8_t* data, size_t size) {
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return std::nullopt;
  Format format;
  bool haveFormat = false;
  const uint8_t* samples = nullptr;
  size_t sampleBytes = 0;
  size_t at = 12;
  while (at + 8 <= size) {
    const uint8_t* chunk = data + at;
    const size_t length = le32(chunk + 4);
    const size_t body = at + 8;
    // Cannot wrap, because the loop condition guarantees body <= size.
    const size_t available = size - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // The fields read below end at byte 16 of the body.
      if (length < 16 || length > available) return std::nullopt;
      uint16_t tag = le16(chunk + 8);
      format.channels = le16(chunk + 10);
      format.rate = le32(chunk + 12);
      format.bits = le16(chunk + 22);
      if (tag == 0xFFFE) {  // extensible: the sub-format's first two bytes name the coding
        if (length < 40) return std::nullopt;
        tag = le16(chunk + 32);
      }
      if (tag != 1) return std::nullopt;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      samples = data + body;
      sampleBytes = length < available ? length : available;
      break;
    }
    if (length > available) return std::nullopt;
    // Chunks are padded to an even length: a 5-byte body moves on by 6.
    at = body + length + (length & 1);
  }
  if (!haveFormat || !samples) return std::nullopt;
  if (format.channels < 1 || format.channels > 16) return std::nullopt;
  if (format.bits != 8 && format.bits != 16 && format.bits != 24 && format.bits != 32) return std::nullopt;
  if (format.rate < 1000 || format.rate > 384000) return std::nullopt;

  const size_t frameBytes = static_cast<size_t>(format.channels) * (format.bits / 8);
  // Integer division drops an incomplete last frame.
  const size_t frames = sampleBytes / frameBytes;
  if (static_cast<double>(frames) / format.rate > kMaxSeconds) return std::nullopt;
  const auto outCount = static_cast<size_t>(
      std::floor(static_cast<double>(frames) * PcmReceiver::kSampleRate / format.rate));

  auto mono = [&](size_t frame) {
    const uint8_t* p = samples + frame * frameBytes;
    double sum = 0;
    for (uint16_t c = 0; c < format.channels; ++c) sum += sampleAt(p + static_cast<size_t>(c) * (format.bits / 8), format.bits);
    return sum / format.channels;
  };
  std::vector<int16_t> out;
  out.reserve(outCount);
  const double step = static_cast<double>(format.rate) / PcmReceiver::kSampleRate;
  for (size_t i = 0; i < outCount; ++i) {
    // Computed from i each time, so rounding errors don't add up. At 22,050 per second the step is
    // 0.5, and output 3 lies halfway between frames 1 and 2.
    const double position = i * step;
    const auto index = static_cast<size_t>(position);
    const double fraction = position - static_cast<double>(index);
    double value = mono(index);
    // The last frame has no successor to blend with, so its value is held.
    if (fraction > 0 && index + 1 < frames) value += (mono(index + 1) - value) * fraction;
    const double scaled = std::round(value * 32768.0);
    // The clamp is needed at the top: the largest 32-bit sample rounds to 32768, one more than
    // int16_t holds.
    out.push_back(static_cast<int16_t>(scaled > 32767 ? 32767 : scaled < -32768 ? -32768 : scaled));
  }
  return out;
}

}  // namespace platform::native
