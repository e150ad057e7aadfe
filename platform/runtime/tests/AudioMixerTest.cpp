// The mixer on its own: voices at volumes and pans summed into a buffer,
// start frames, repeats, ends, clipping and the table shared with a thread.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "platform/runtime/AudioMixer.h"
#include "platform/runtime/PcmSource.h"

using namespace platform;

namespace {
// The start position counts frames, not samples, and is where a repeat begins again.
std::unique_ptr<AudioSource> pcmOf(int channels, std::vector<int16_t> samples, size_t start = 0) {
  return std::make_unique<PcmSource>(channels, std::make_shared<const std::vector<int16_t>>(std::move(samples)),
                                     start);
}

// Builds interleaved samples that stay the same in each frame; for a mono source the right value
// is ignored.
std::unique_ptr<AudioSource> constant(int channels, size_t frames, int16_t left, int16_t right = 0) {
  std::vector<int16_t> s;
  for (size_t i = 0; i < frames; ++i) {
    s.push_back(left);
    if (channels == 2) s.push_back(right);
  }
  return pcmOf(channels, std::move(s));
}

// Returns interleaved stereo, frame i at 2 * i (left) and 2 * i + 1 (right), whatever the channels
// of the sources.
std::vector<int16_t> mixFrames(AudioMixer& mixer, size_t frames) {
  std::vector<int16_t> out(frames * 2, 12345);  // garbage that must be overwritten
  mixer.mix(out.data(), frames);
  return out;
}
}  // namespace

TEST(AudioMixerTest, TwoVoicesAtTheirVolumesAddUp) {
  AudioMixer mixer;
  auto a = mixer.add(constant(1, 600, 1000), 0, SoundTransform{1, 0});
  auto b = mixer.add(constant(2, 600, 2000, -4000), 0, SoundTransform{0.5, 0});
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(mixer.voiceCount(), 2u);
  auto out = mixFrames(mixer, 600);  // more than one internal chunk
  for (size_t i = 0; i < 600; ++i) {
    ASSERT_EQ(out[2 * i], 2000) << i;       // 1000 + 0.5 * 2000
    ASSERT_EQ(out[2 * i + 1], -1000) << i;  // 1000 + 0.5 * -4000
  }
  mixer.remove(b);
  EXPECT_FALSE(mixer.hasVoice(b));
  EXPECT_TRUE(mixer.hasVoice(a));
}

// The expected values follow one rule: panning lowers the far side and never raises the near one.
// Pan 0.5 gives left 1 - 0.5 = 0.5 and right 1, then the volume scales both, so volume 0.5 with
// pan -0.5 turns 1000 into 500 and 250. A stereo source keeps its sides apart: panned fully left,
// its right channel is dropped, not moved over.
TEST(AudioMixerTest, VolumeAndPanOfOneVoice) {
  struct Case {
    SoundTransform t;
    int channels;
    int16_t left, right;  // expected from a source of 1000 (mono) or 1000 / -2000 (stereo)
  };
  // NaN must not reach the samples: as a volume it counts as silence, as a pan it counts as the
  // centre. A negative volume is silent too, and a pan of 7 acts as 1.
  const double nan = std::nan("");
  const Case cases[] = {
      {{1, 0}, 1, 1000, 1000},      {{0.25, 0}, 1, 250, 250},     {{1, -1}, 1, 1000, 0},
      {{1, 1}, 1, 0, 1000},         {{1, 0.5}, 1, 500, 1000},     {{0.5, -0.5}, 1, 500, 250},
      {{0, 0}, 1, 0, 0},            {{nan, 0}, 1, 0, 0},          {{-1, 0}, 1, 0, 0},
      {{1, 7}, 1, 0, 1000},         {{1, nan}, 1, 1000, 1000},    {{1, 0}, 2, 1000, -2000},
      {{0.5, 0}, 2, 500, -1000},    {{1, -1}, 2, 1000, 0},        {{1, 0.5}, 2, 500, -2000},
      {{0.3, 0}, 1, 300, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.t.volume << " pan " << c.t.pan << ", " << c.channels
                                    << " ch");
    // A new mixer for each case, because voices left from the last one would add to the sum.
    AudioMixer mixer;
    mixer.add(constant(c.channels, 4, 1000, -2000), 0, c.t);
    auto out = mixFrames(mixer, 4);
    EXPECT_EQ(out[0], c.left);
    EXPECT_EQ(out[1], c.right);
    // Samples 6 and 7 are the last of the four frames, so the gain is checked at both ends of the
    // buffer.
    EXPECT_EQ(out[6], c.left);
    EXPECT_EQ(out[7], c.right);
  }
}

TEST(AudioMixerTest, StartFrameRepeatsAndEnd) {
  AudioMixer mixer;
  // Starting at frame 3 of 5 leaves 300 and 400. Two repeats mean three passes, each from frame 3
  // and not from 0, which makes six sounding frames.
  auto id = mixer.add(pcmOf(1, {0, 100, 200, 300, 400}, 3), 2, SoundTransform{});
  std::vector<int16_t> left;
  // Pulled in uneven pieces, as a device does.
  for (size_t piece : {1u, 4u, 2u, 5u}) {
    // The pieces add up to 12 frames. The second spans two restarts, and the third crosses the
    // end, so it holds one last sample followed by silence.
    auto out = mixFrames(mixer, piece);
    for (size_t i = 0; i < piece; ++i) left.push_back(out[2 * i]);
  }
  EXPECT_EQ(left, (std::vector<int16_t>{300, 400, 300, 400, 300, 400, 0, 0, 0, 0, 0, 0}));
  // Ran out: silent, but kept until the main thread removes it.
  EXPECT_FALSE(mixer.isSounding(id));
  EXPECT_TRUE(mixer.hasVoice(id));
  mixer.remove(id);
  EXPECT_EQ(mixer.voiceCount(), 0u);
  // With no voices left the buffer is still written, with zeros.
  EXPECT_EQ(mixFrames(mixer, 3), std::vector<int16_t>(6, 0));

  // No source gives no voice; an empty one ends at once, whatever its repeats.
  EXPECT_EQ(mixer.add(nullptr, 0, SoundTransform{}), 0u);
  // A start at frame 2 of 2 leaves nothing to play, so a million repeats add nothing either.
  auto empty = mixer.add(pcmOf(1, {0, 100}, 2), 1000000, SoundTransform{});
  EXPECT_EQ(mixFrames(mixer, 2), std::vector<int16_t>(4, 0));
  EXPECT_FALSE(mixer.isSounding(empty));
}

TEST(AudioMixerTest, SumsBeyondSixteenBitsAreClippedAndRoundedToNearest) {
  AudioMixer mixer;
  mixer.add(constant(2, 2, 30000, -30000), 0, SoundTransform{});
  mixer.add(constant(2, 2, 30000, -30000), 0, SoundTransform{});
  auto out = mixFrames(mixer, 2);
  // The sums are 60000 and -60000; wrapping to 16 bits instead of clipping would flip their signs.
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], -32768);

  AudioMixer halves;
  // Half of 3 and -3 is 1.5 and -1.5. Ties go away from zero on both sides; cutting off the
  // fraction would give 1 and -1.
  halves.add(constant(2, 1, 3, -3), 0, SoundTransform{0.5, 0});
  out = mixFrames(halves, 1);
  EXPECT_EQ(out[0], 2);  // 1.5
  EXPECT_EQ(out[1], -2);
}

// One thread mixes without pause while this one adds and removes voices. The mixed samples are not
// checked; what counts is that both run to the end and the table finishes empty.
TEST(AudioMixerTest, VoicesChangeWhileAnotherThreadMixes) {
  AudioMixer mixer;
  auto samples = std::make_shared<const std::vector<int16_t>>(2 * 4096, 100);
  std::atomic<bool> done{false};
  std::thread device([&] {
    std::vector<int16_t> out(2 * 512);
    // Testing the flag after the call guarantees at least one mix, even if the other thread is
    // already done.
    do mixer.mix(out.data(), 512);
    while (!done.load());
  });
  std::vector<AudioMixer::VoiceId> ids;
  for (int i = 0; i < 2000; ++i) {
    // Starts run from 0 to 1999 in a source of 4096 frames, so every voice has something to play,
    // with 0, 1 or 2 repeats.
    ids.push_back(mixer.add(std::make_unique<PcmSource>(2, samples, static_cast<size_t>(i % 4000)), i % 3,
                            SoundTransform{0.5, 0}));
    // Every second round drops the oldest voice, so the table grows while it changes: 2000 added,
    // 1000 removed here and 1000 left for the loop below.
    if (i % 2) {
      mixer.remove(ids.front());
      ids.erase(ids.begin());
    }
  }
  // The last voices go while the device thread is still mixing; the flag is set only afterwards.
  for (auto id : ids) mixer.remove(id);
  done.store(true);
  device.join();
  EXPECT_EQ(mixer.voiceCount(), 0u);
}

// A float ends near 3.4e38, so these gains do not fit in one. An infinite gain times a zero sample
// would be NaN, which is why several cases pair a huge volume with a silent channel and expect
// exactly 0.
TEST(AudioMixerTest, VolumesBeyondTheFloatRangeMixAsTheLargestGain) {
  struct Case {
    double volume;
    double pan;
    int16_t left, right;  // expected from a stereo source of 0 / 1000, or 1000 / -2000
    int16_t sourceLeft, sourceRight;
  };
  const double most = std::numeric_limits<double>::max();
  // At 4e38 with pan 0.5 the left gain of 2e38 still fits and the right one does not. At 1e39 with
  // pan -1 the right gain is 0 and must stay so. The 32768 case is an ordinary gain: 1 clips to
  // 32767, while -1 reaches -32768 exactly.
  const Case cases[] = {
      {1e300, 0, 0, 32767, 0, 1000},      {most, 0, 32767, -32768, 1000, -2000},
      {4e38, 0.5, 0, 32767, 0, 1000},     {1e39, -1, 32767, 0, 1000, -2000},
      {32768, 0, 32767, -32768, 1, -1},   {1e300, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
    AudioMixer mixer;
    mixer.add(constant(2, 4, c.sourceLeft, c.sourceRight), 0, SoundTransform{c.volume, c.pan});
    auto out = mixFrames(mixer, 4);
    EXPECT_EQ(out[0], c.left);
    EXPECT_EQ(out[1], c.right);
    EXPECT_EQ(out[6], c.left);
    EXPECT_EQ(out[7], c.right);
  }
}
