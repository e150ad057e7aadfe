// MP3 bytes to samples at the mixer's rate: lengths, channels, resampling and
// the decoding bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/runtime/Mp3Decoder.h"
#include "platform/runtime/Sound.h"
#include "platform/runtime/tests/SilentMp3.h"
#include "platform/runtime/tests/ToneMp3.h"

using namespace platform;

namespace {
int peakOf(const PcmData& pcm, int channel) {
  int peak = 0;
  for (size_t i = static_cast<size_t>(channel); i < pcm.samples.size(); i += static_cast<size_t>(pcm.channels))
    peak = std::max(peak, std::abs(static_cast<int>(pcm.samples[i])));
  return peak;
}
}  // namespace

TEST(Mp3DecoderTest, TonesDecodeToTheirLengthAtTheMixerRate) {
  struct Case {
    int rate;
    int channels;
    double ms;
  };
  const Case cases[] = {{44100, 1, 1000}, {48000, 2, 500}, {22050, 1, 800}, {32000, 2, 250}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch, " << c.ms << " ms");
    auto mp3 = testing_mp3::toneMp3(c.rate, c.channels, c.ms);
    EXPECT_DOUBLE_EQ(Mp3Decoder::lengthMs(mp3.data(), mp3.size()), c.ms);
    auto pcm = Mp3Decoder::decode(mp3.data(), mp3.size());
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->channels, c.channels);
    EXPECT_EQ(pcm->frames(), static_cast<size_t>(std::lround(c.ms * PcmData::kRate / 1000)));
    EXPECT_DOUBLE_EQ(pcm->lengthMs(), c.ms);
    // The tone survives encoding and resampling at about its amplitude.
    for (int ch = 0; ch < c.channels; ++ch) {
      EXPECT_GT(peakOf(*pcm, ch), 0.85 * testing_mp3::kToneAmplitude);
      EXPECT_LT(peakOf(*pcm, ch), 1.15 * testing_mp3::kToneAmplitude);
    }
    if (c.channels == 2) {  // the right side is the left one inverted
      size_t mid = pcm->frames() / 2;
      EXPECT_NEAR(pcm->samples[2 * mid], -pcm->samples[2 * mid + 1], 0.05 * testing_mp3::kToneAmplitude);
    }
  }
}

TEST(Mp3DecoderTest, SilentFramesAndJunk) {
  auto silent = testing_mp3::silentMp3(480);  // 48 kHz mono, no tag
  auto pcm = Mp3Decoder::decode(silent->data(), silent->length());
  EXPECT_EQ(pcm->channels, 1);
  EXPECT_EQ(pcm->frames(), 21168u);  // 480 ms at 44.1 kHz
  EXPECT_TRUE(std::all_of(pcm->samples.begin(), pcm->samples.end(), [](int16_t s) { return s == 0; }));

  std::vector<uint8_t> junk(500, 0x41);
  EXPECT_EQ(Mp3Decoder::decode(junk.data(), junk.size())->frames(), 0u);
  EXPECT_EQ(Mp3Decoder::decode(nullptr, 0)->frames(), 0u);
  EXPECT_EQ(Mp3Decoder::lengthMs(junk.data(), junk.size()), 0);
  // A tone cut in the middle of a frame decodes what is whole.
  auto tone = testing_mp3::toneMp3(44100, 1, 1000);
  auto cut = Mp3Decoder::decode(tone.data(), tone.size() / 2);
  EXPECT_GT(cut->frames(), 10000u);
  EXPECT_LT(cut->frames(), 44100u);
}

TEST(Mp3DecoderTest, DecodingStopsAtTheBound) {
  auto tone = testing_mp3::toneMp3(48000, 2, 1000);
  auto pcm = Mp3Decoder::decode(tone.data(), tone.size(), 100);
  EXPECT_EQ(pcm->channels, 2);
  EXPECT_EQ(pcm->frames(), 4410u);
  EXPECT_EQ(Mp3Decoder::decode(tone.data(), tone.size(), 0)->frames(), 0u);
}

TEST(Mp3DecoderTest, ResamplingIsLinearBetweenNeighbours) {
  // 22.05 kHz doubles: every second frame lies half way to the next one.
  std::vector<int16_t> ramp = {0, 1000, -1000, 3000};
  EXPECT_EQ(Mp3Decoder::resample(ramp, 1, 22050),
            (std::vector<int16_t>{0, 500, 1000, 0, -1000, 1000, 3000, 3000}));
  // Stereo frames keep their sides apart.
  std::vector<int16_t> stereo = {0, 100, 2000, -100};
  EXPECT_EQ(Mp3Decoder::resample(stereo, 2, 22050), (std::vector<int16_t>{0, 100, 1000, 0, 2000, -100, 2000, -100}));
  // 48 kHz to 44.1 kHz: 480 frames become 441, the first kept.
  std::vector<int16_t> flat(480, 7);
  auto down = Mp3Decoder::resample(flat, 1, 48000);
  EXPECT_EQ(down.size(), 441u);
  EXPECT_TRUE(std::all_of(down.begin(), down.end(), [](int16_t s) { return s == 7; }));
  EXPECT_TRUE(Mp3Decoder::resample({}, 1, 48000).empty());
}

TEST(Mp3DecoderTest, ASoundDecodesOnceAndSharesItsSamples) {
  auto tone = testing_mp3::toneMp3(44100, 1, 300);
  ByteArray bytes(std::vector<uint8_t>(tone.begin(), tone.end()));
  Sound sound;
  sound.loadCompressedDataFromByteArray(bytes, bytes.length());
  EXPECT_DOUBLE_EQ(sound.length(), 300);
  auto first = sound.pcm();
  EXPECT_EQ(first->frames(), 13230u);
  EXPECT_EQ(sound.pcm().get(), first.get());
  // Loading new bytes drops the old samples.
  bytes.setPosition(0);
  sound.loadCompressedDataFromByteArray(bytes, bytes.length());
  EXPECT_NE(sound.pcm().get(), first.get());
}
