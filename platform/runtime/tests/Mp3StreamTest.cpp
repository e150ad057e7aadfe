// MP3 bytes streamed at the mixer's rate: lengths, channels, linear
// resampling, start frames, rewinding, and bytes that are not MP3.

#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>

#include "platform/runtime/AudioMixer.h"
#include "platform/runtime/Mp3Stream.h"
#include "platform/runtime/tests/SilentMp3.h"
#include "platform/runtime/tests/ToneMp3.h"

using namespace platform;

namespace {
using Bytes = Mp3Stream::Bytes;

Bytes bytesOf(std::vector<uint8_t> v) { return std::make_shared<const std::vector<uint8_t>>(std::move(v)); }

// Everything the stream gives, read in uneven pieces as a device would.
std::vector<int16_t> readAll(Mp3Stream& s) {
  std::vector<int16_t> all;
  const size_t pieces[] = {1, 255, 1024, 37, 4096};
  std::vector<int16_t> buf(4096 * 2);
  for (size_t i = 0;; ++i) {
    size_t want = pieces[i % 5];
    size_t got = s.read(buf.data(), want);
    all.insert(all.end(), buf.begin(), buf.begin() + static_cast<long>(got * static_cast<size_t>(s.channels())));
    if (got < want) return all;
  }
}

// The source's own samples, decoded by mpg123 at its rate (no resampling).
std::vector<int16_t> nativeSamples(const std::vector<uint8_t>& mp3, long* rate, int* channels) {
  mpg123_init();
  mpg123_handle* mh = mpg123_new(nullptr, nullptr);
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_open_feed(mh);
  int enc = 0;
  std::vector<int16_t> out;
  size_t done = 0;
  std::vector<unsigned char> buf(1 << 16);
  int r = mpg123_decode(mh, mp3.data(), mp3.size(), buf.data(), buf.size(), &done);
  mpg123_getformat(mh, rate, channels, &enc);
  EXPECT_EQ(enc, MPG123_ENC_SIGNED_16);
  while (true) {
    auto* s = reinterpret_cast<int16_t*>(buf.data());
    out.insert(out.end(), s, s + done / 2);
    if (r == MPG123_NEED_MORE || r == MPG123_ERR || r == MPG123_DONE) break;
    r = mpg123_decode(mh, nullptr, 0, buf.data(), buf.size(), &done);
  }
  mpg123_delete(mh);
  return out;
}

// Largest difference between samples of two runs of equal length. mpg123's
// synthesis may round a sample the other way after a seek (its filter bank
// then starts at another phase), so decodings of one stream agree within 1.
int maxDifference(const std::vector<int16_t>& a, const int16_t* b) {
  int most = 0;
  for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
  return most;
}

int peakOf(const std::vector<int16_t>& samples, int channels, int channel) {
  int peak = 0;
  for (size_t i = static_cast<size_t>(channel); i < samples.size(); i += static_cast<size_t>(channels))
    peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
  return peak;
}
}  // namespace

TEST(Mp3StreamTest, TonesStreamToTheirLengthAtTheMixerRate) {
  struct Case {
    int rate;
    int channels;
    double ms;
  };
  const Case cases[] = {{44100, 1, 1000}, {48000, 2, 500}, {22050, 1, 800}, {32000, 2, 250}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch, " << c.ms << " ms");
    auto mp3 = testing_mp3::toneMp3(c.rate, c.channels, c.ms);
    EXPECT_DOUBLE_EQ(Mp3Stream::lengthMs(mp3.data(), mp3.size()), c.ms);
    Mp3Stream stream(bytesOf(mp3));
    ASSERT_TRUE(stream.ok());
    EXPECT_EQ(stream.sourceRate(), c.rate);
    EXPECT_EQ(stream.channels(), c.channels);
    auto samples = readAll(stream);
    EXPECT_EQ(samples.size() / static_cast<size_t>(c.channels),
              static_cast<size_t>(std::lround(c.ms * AudioMixer::kRate / 1000)));
    // The tone survives encoding and resampling at about its amplitude.
    for (int ch = 0; ch < c.channels; ++ch) {
      EXPECT_GT(peakOf(samples, c.channels, ch), 0.85 * testing_mp3::kToneAmplitude);
      EXPECT_LT(peakOf(samples, c.channels, ch), 1.15 * testing_mp3::kToneAmplitude);
    }
    if (c.channels == 2) {  // the right side is the left one inverted
      size_t mid = samples.size() / 4 * 2;
      EXPECT_NEAR(samples[mid], -samples[mid + 1], 0.05 * testing_mp3::kToneAmplitude);
    }
    // Once at the end, it stays there.
    int16_t more[8];
    EXPECT_EQ(stream.read(more, 4), 0u);
  }
}

TEST(Mp3StreamTest, ResamplingIsLinearBetweenTheSourceFrames) {
  for (int rate : {22050, 48000, 44100}) {
    SCOPED_TRACE(rate);
    auto mp3 = testing_mp3::toneMp3(rate, 2, 300);
    long sourceRate = 0;
    int channels = 0;
    auto source = nativeSamples(mp3, &sourceRate, &channels);
    ASSERT_EQ(sourceRate, rate);
    ASSERT_EQ(channels, 2);
    Mp3Stream stream(bytesOf(mp3));
    auto out = readAll(stream);
    const uint64_t frames = source.size() / 2, to = AudioMixer::kRate;
    ASSERT_EQ(out.size() / 2, (frames * to + static_cast<uint64_t>(rate) / 2) / static_cast<uint64_t>(rate));
    for (uint64_t i = 0; i < out.size() / 2; ++i) {
      uint64_t at = i * static_cast<uint64_t>(rate);
      uint64_t k = std::min(at / to, frames - 1), k1 = std::min(at / to + 1, frames - 1);
      int64_t frac = static_cast<int64_t>(at % to);
      for (uint64_t c = 0; c < 2; ++c) {
        int64_t a = source[2 * k + c], b = source[2 * k1 + c];
        ASSERT_NEAR(out[2 * i + c], a + (b - a) * frac / static_cast<int64_t>(to), 1)
            << "frame " << i << " side " << c;
      }
    }
  }
}

TEST(Mp3StreamTest, AStartFrameAndRewindingGiveTheSameSamplesAsFromTheStart) {
  for (int rate : {44100, 48000, 22050}) {
    SCOPED_TRACE(rate);
    auto bytes = bytesOf(testing_mp3::toneMp3(rate, 1, 1000));
    Mp3Stream whole(bytes);
    auto all = readAll(whole);
    for (size_t start : {1u, 1151u, 12345u, 30001u}) {
      SCOPED_TRACE(start);
      Mp3Stream from(bytes, start);
      auto tail = readAll(from);
      ASSERT_EQ(tail.size(), all.size() - start);
      EXPECT_LE(maxDifference(tail, all.data() + start), 1);
      from.rewind();
      auto again = readAll(from);
      ASSERT_EQ(again.size(), tail.size());
      EXPECT_LE(maxDifference(again, tail.data()), 1);
    }
    // A start at or past the end reads nothing.
    Mp3Stream past(bytes, all.size());
    int16_t buf[4];
    EXPECT_EQ(past.read(buf, 4), 0u);
    Mp3Stream farPast(bytes, 10 * all.size());
    EXPECT_EQ(farPast.read(buf, 4), 0u);
  }
}

TEST(Mp3StreamTest, SilentFramesCutStreamsAndJunk) {
  auto silent = testing_mp3::silentMp3(480);  // 48 kHz mono, no tag
  Mp3Stream s(bytesOf(std::vector<uint8_t>(silent->data(), silent->data() + silent->length())));
  auto samples = readAll(s);
  EXPECT_EQ(samples.size(), 21168u);  // 480 ms at 44.1 kHz
  EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t v) { return v == 0; }));

  // A tone cut in the middle of a frame plays what is whole.
  auto tone = testing_mp3::toneMp3(44100, 1, 1000);
  Mp3Stream cut(bytesOf(std::vector<uint8_t>(tone.begin(), tone.begin() + static_cast<long>(tone.size() / 2))));
  auto half = readAll(cut);
  EXPECT_GT(half.size(), 15000u);
  EXPECT_LT(half.size(), 30000u);

  for (auto junk : {std::vector<uint8_t>(500, 0x41), std::vector<uint8_t>()}) {
    Mp3Stream j(bytesOf(junk));
    EXPECT_FALSE(j.ok());
    int16_t buf[4];
    EXPECT_EQ(j.read(buf, 2), 0u);
    j.rewind();
    EXPECT_EQ(Mp3Stream::lengthMs(junk.data(), junk.size()), 0);
  }
  Mp3Stream none(nullptr);
  EXPECT_FALSE(none.ok());
}
