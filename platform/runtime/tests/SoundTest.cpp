/*
 * Checks sound playback timing and the application's active state without real audio or real
 * waiting. Sounds are built from silent MP3 frames of known length, played into channels, and
 * followed by advancing a manual run loop clock, so positions and completion can be compared to
 * the millisecond. The application tests share one process-wide instance, so they reset it before
 * and after use.
 */
#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/runtime/Sound.h"
#include "platform/runtime/tests/SilentMp3.h"

using namespace platform;

namespace {
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override { RunLoop::main().useManualClock(1000); }
  // The reset also releases channels still playing, so none carries over into the next test.
  void TearDown() override { RunLoop::main().reset(); }

  // Use multiples of 24 ms where the length must be exact: 240 gives 10 frames, but 100 rounds to
  // 4 frames, which is 96 ms.
  std::shared_ptr<Sound> soundOf(double ms) {
    auto bytes = testing_mp3::silentMp3(ms);
    auto s = std::make_shared<Sound>();
    s->loadCompressedDataFromByteArray(*bytes, bytes->length());
    return s;
  }
};
}  // namespace

TEST_F(SoundTest, LengthComesFromTheMp3Frames) {
  EXPECT_DOUBLE_EQ(soundOf(3000)->length(), 3000);
  EXPECT_DOUBLE_EQ(soundOf(240)->length(), 240);
  // Bytes that hold no frames give an empty sound instead of an error.
  ByteArray junk(std::vector<uint8_t>(500, 0x41));
  Sound s;
  s.loadCompressedDataFromByteArray(junk, junk.length());
  EXPECT_EQ(s.length(), 0);
  ByteArray empty;
  s.loadCompressedDataFromByteArray(empty, 0);
  EXPECT_EQ(s.length(), 0);
}

TEST_F(SoundTest, LoadTakesBytesFromThePositionOn) {
  auto bytes = testing_mp3::silentMp3(480);
  ByteArray padded;
  padded.writeUTFBytes("junk");
  padded.writeBytes(*bytes);
  // Writing left the position at the end; 4 skips "junk" so that loading starts at the first
  // frame.
  padded.setPosition(4);
  Sound s;
  // The count far exceeds the 7680 bytes left (20 frames of 384), so the load has to stop at the
  // end of the data.
  s.loadCompressedDataFromByteArray(padded, 1u << 30);
  EXPECT_DOUBLE_EQ(s.length(), 480);
  EXPECT_EQ(padded.bytesAvailable(), 0u);
}

TEST_F(SoundTest, ChannelPositionFollowsTheClockAndCompletesOnce) {
  auto s = soundOf(3000);
  int completes = 0;
  auto ch = s->play(500, 0, nullptr);
  ch->on(SoundChannel::SOUND_COMPLETE, [&](Event&) { ++completes; });
  EXPECT_DOUBLE_EQ(ch->position(), 500);
  RunLoop::main().advance(1200);
  EXPECT_DOUBLE_EQ(ch->position(), 1700);
  EXPECT_TRUE(ch->isPlaying());
  // From 500 there are 2500 ms to play; 1200 + 1299 stops 1 ms short of that.
  RunLoop::main().advance(1299);
  EXPECT_EQ(completes, 0);
  RunLoop::main().advance(1);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(ch->isPlaying());
  RunLoop::main().advance(5000);
  EXPECT_EQ(completes, 1);
}

TEST_F(SoundTest, LoopsRestartFromTheStartTime) {
  auto s = soundOf(1200);
  int completes = 0;
  auto ch = s->play(200, 2, nullptr);
  ch->on(SoundChannel::SOUND_COMPLETE, [&](Event&) { ++completes; });
  RunLoop::main().advance(1100);  // 100 ms into the second pass
  EXPECT_DOUBLE_EQ(ch->position(), 300);
  // The loop count 2 means two passes in total, each 1000 ms from 200 to 1200, so completion is
  // due at 3000 and this reaches 2999.
  RunLoop::main().advance(1899);
  EXPECT_EQ(completes, 0);
  RunLoop::main().advance(1);
  EXPECT_EQ(completes, 1);
}

TEST_F(SoundTest, StopFreezesThePositionAndSilencesCompletion) {
  auto s = soundOf(1200);
  SoundTransform half{0.5, 0};
  auto ch = s->play(0, 0, &half);
  EXPECT_DOUBLE_EQ(ch->soundTransform.volume, 0.5);
  bool completed = false;
  ch->on(SoundChannel::SOUND_COMPLETE, [&](Event&) { completed = true; });
  RunLoop::main().advance(400);
  ch->stop();
  RunLoop::main().advance(5000);
  EXPECT_DOUBLE_EQ(ch->position(), 400);
  EXPECT_FALSE(completed);
}

TEST_F(SoundTest, StartBeyondTheEndCompletesOnTheNextTurn) {
  auto s = soundOf(240);
  bool completed = false;
  auto ch = s->play(1000, 0, nullptr);
  ch->on(SoundChannel::SOUND_COMPLETE, [&](Event&) { completed = true; });
  EXPECT_FALSE(completed);
  // Completion waits for a loop turn, which lets a listener added after play() still hear it;
  // advancing by 0 runs that turn without moving time.
  RunLoop::main().advance(0);
  EXPECT_TRUE(completed);
}

TEST_F(SoundTest, AChannelNobodyHoldsStillCompletes) {
  auto s = soundOf(240);
  // Only a weak pointer is kept, so the channel must be held elsewhere until it completes, then
  // let go.
  std::weak_ptr<SoundChannel> weak = s->play(0, 0, nullptr);
  EXPECT_FALSE(weak.expired());
  RunLoop::main().advance(240);
  EXPECT_TRUE(weak.expired());
}

TEST(NativeApplicationTest, EventsOnChangeAndHeldCompletionsInOrder) {
  auto& app = *NativeApplication::nativeApplication();
  app.reset();
  std::vector<std::string> seen;
  app.on("activate", [&](Event&) { seen.push_back("activate"); });
  app.on("deactivate", [&](Event&) { seen.push_back("deactivate"); });
  app.callWhenActive([&] { seen.push_back("now"); });
  app.activate();  // already active: no event
  app.deactivate();
  app.deactivate();
  app.callWhenActive([&] { seen.push_back("first"); });
  app.callWhenActive([&] { seen.push_back("second"); });
  EXPECT_EQ(app.heldCount(), 2u);
  app.activate();
  // The "activate" event comes before the held tasks, which run in the order they were added.
  EXPECT_EQ(seen, (std::vector<std::string>{"now", "deactivate", "activate", "first", "second"}));
  EXPECT_EQ(app.heldCount(), 0u);
  app.reset();
}

TEST(NativeApplicationTest, AHeldTaskThatDeactivatesKeepsTheRestHeld) {
  auto& app = *NativeApplication::nativeApplication();
  app.reset();
  int ran = 0;
  app.deactivate();
  app.callWhenActive([&] {
    ++ran;
    app.deactivate();
  });
  app.callWhenActive([&] { ++ran; });
  // The first task deactivates again while the held tasks are being run, so the second waits for
  // the next activate().
  app.activate();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(app.heldCount(), 1u);
  app.activate();
  EXPECT_EQ(ran, 2);
  app.reset();
}

TEST_F(SoundTest, ResettingTheLoopDropsPlayingChannels) {
  auto s = soundOf(240);
  std::weak_ptr<SoundChannel> weak = s->play(0, 0, nullptr);
  RunLoop::main().reset();
  EXPECT_TRUE(weak.expired());
}
