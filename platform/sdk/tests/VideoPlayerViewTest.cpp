/*
 * Runs the player against real clips on a run loop with a manual clock, so time passes only
 * through advance() and each position can be worked out. The fixture collects the player's notices
 * in received, and makePlayer() hands back a player whose load has already run. Pictures are
 * compared with frames decoded by the ffmpeg command, within a tolerance, as the two conversions
 * need not agree to the byte. The run loop, notification center and audio output are process-wide,
 * so what a test sets there has to be put back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/AudioOutput.h"
#include "platform/sdk/PlayerNotificationCenter.h"
#include "platform/sdk/VideoPlayerView.h"
#include "platform/sdk/tests/TestVideo.h"

namespace platform::sdk {
namespace {

using testing::meanDifference;
using testing::TestVideo;

class VideoPlayerViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what an earlier test posted, then stops real time from moving the player.
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useManualClock(1000);
    for (const char* name : {PlayerNotificationCenter::kPrepared, PlayerNotificationCenter::kLoadStateChanged,
                             PlayerNotificationCenter::kSeekStateChanged, PlayerNotificationCenter::kError,
                             PlayerNotificationCenter::kFinished}) {
      PlayerNotificationCenter::defaultCenter().addObserver(
          name, platform::callable_fn<void(const PlayerNotification&)>(
                    owner.get(), [this](const PlayerNotification& note) { received.push_back(note); }));
    }
  }
  void TearDown() override {
    // Releases the object the observers are bound to while received, which they write to, is still
    // alive.
    owner.reset();
    platform::RunLoop::main().reset();
  }
  void advance(double ms) { platform::RunLoop::main().advance(ms); }

  std::shared_ptr<VideoPlayerView> makePlayer(const std::string& path) {
    auto player = std::make_shared<VideoPlayerView>(platform::native::Rect{0, 20, 320, 180}, true, false, path, 2,
                                                    "clip");
    player->prepareToPlay();
    // This turn runs the posted load(); the position stays at 0, as a loaded player starts out
    // paused.
    advance(1);
    return player;
  }
  int count(const char* name) const {
    int n = 0;
    for (const auto& note : received) n += note.name == name;
    return n;
  }
  // Searches from the back for the newest notice. The pointer leads into received, so it is good
  // only until another notice arrives.
  const PlayerNotification* last(const char* name) const {
    for (auto it = received.rbegin(); it != received.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }

  std::shared_ptr<platform::Object> owner = std::make_shared<platform::Object>();
  std::vector<PlayerNotification> received;
};

// Two seconds at 25 fps: 50 pictures, numbered 0 to 49, one every 0.04 s.
const TestVideo& clip() { return testing::testVideo(160, 90, 25, 2); }

TEST_F(VideoPlayerViewTest, LoadingReportsPreparedWithTitleAndDuration) {
  auto player = makePlayer(clip().path);
  ASSERT_EQ(count(PlayerNotificationCenter::kPrepared), 1);
  const auto* prepared = last(PlayerNotificationCenter::kPrepared);
  EXPECT_EQ(prepared->userInfo.get("ShowTitle").toString(), "clip");
  EXPECT_EQ(prepared->userInfo.get("Format").toString(), "normal");
  EXPECT_EQ(last(PlayerNotificationCenter::kLoadStateChanged)->userInfo.get("LoadState").toNumber(),
            VideoPlayerView::kLoadStatePlayable);
  EXPECT_NEAR(player->duration(), 2.0, 0.05);
  EXPECT_EQ(player->playableDuration(), player->duration());
  EXPECT_FALSE(player->isPlaying());
  ASSERT_NE(player->currentPicture(), nullptr);
  EXPECT_DOUBLE_EQ(player->currentPicture()->time, 0);
}

TEST_F(VideoPlayerViewTest, PicturesShownMatchTheFilesPicturesAtTheSameTimes) {
  const auto& video = clip();
  auto reference = testing::referenceFrames(video);
  ASSERT_EQ(reference.size(), 50u);
  auto player = makePlayer(video.path);
  player->play();
  double played = 0;
  // Each step checks the picture due at the position the clock reached.
  for (double ms : {100.0, 250.0, 500.0, 1000.0, 1500.0, 1900.0}) {
    advance(ms - played);
    played = ms;
    double position = player->currentPlaybackTime();
    // At 0.25 s, 0.25 * 25 = 6.25 gives picture 6, stamped 0.24. The small addend keeps a position
    // that rounding puts just under a picture's time from picking the one before.
    int expected = static_cast<int>(std::floor(position * video.fps + 1e-6));
    SCOPED_TRACE(position);
    const VideoPicture* shown = player->currentPicture();
    ASSERT_NE(shown, nullptr);
    EXPECT_NEAR(shown->time, expected / 25.0, 1e-6);
    ASSERT_EQ(shown->pixels.size(), reference[expected].size());
    EXPECT_LT(meanDifference(shown->pixels.data(), reference[expected].data(), shown->pixels.size()), 3.0);
    // A neighbouring picture differs (the counter in the picture moves).
    if (expected + 1 < 50) {
      // Without this, a clip whose pictures all look alike would pass the comparison above.
      EXPECT_GT(meanDifference(shown->pixels.data(), reference[expected + 1].data(), shown->pixels.size()), 0.2);
    }
  }
}

TEST_F(VideoPlayerViewTest, SeekShowsThePictureAtTheTargetAndReportsDoneOnTheNextTurn) {
  const auto& video = clip();
  auto reference = testing::referenceFrames(video);
  auto player = makePlayer(video.path);
  struct Case {
    double target;
    int frame;
  };
  // 1.3 * 25 = 32.5 gives picture 32, and 1.99 gives 49. 7.0 and -3.0 lie outside the clip and are
  // clamped to its ends. The targets go back and forth, so the file has to seek both ways.
  const Case cases[] = {{1.3, 32}, {0.5, 12}, {0.0, 0}, {1.99, 49}, {7.0, 49}, {-3.0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    int before = count(PlayerNotificationCenter::kSeekStateChanged);
    player->seekTo(c.target);
    // Nothing is reported inside seekTo() itself; the posted notice needs the turn that follows.
    EXPECT_EQ(count(PlayerNotificationCenter::kSeekStateChanged), before);
    advance(1);
    EXPECT_EQ(count(PlayerNotificationCenter::kSeekStateChanged), before + 1);
    EXPECT_EQ(last(PlayerNotificationCenter::kSeekStateChanged)->userInfo.get("SeekState").toNumber(), 1);
    ASSERT_NE(player->currentPicture(), nullptr);
    EXPECT_NEAR(player->currentPicture()->time, c.frame / 25.0, 1e-6);
    EXPECT_LT(meanDifference(player->currentPicture()->pixels.data(), reference[c.frame].data(),
                             reference[c.frame].size()),
              3.0);
  }
}

TEST_F(VideoPlayerViewTest, PausedPlayerKeepsItsPositionAndPlayingToTheEndReportsFinished) {
  auto player = makePlayer(clip().path);
  player->play();
  advance(500);
  player->pause();
  double at = player->currentPlaybackTime();
  advance(500);
  EXPECT_EQ(player->currentPlaybackTime(), at);
  player->play();
  // About 1.5 s are left, so 2 s run past the end; the position stops at the duration and the end
  // is reported once.
  advance(2000);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->state(), VideoPlayerView::State::Ended);
  EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), player->duration());
  EXPECT_EQ(count(PlayerNotificationCenter::kFinished), 1);
  EXPECT_NEAR(player->currentPicture()->time, 49 / 25.0, 1e-6);
}

TEST_F(VideoPlayerViewTest, AFileThatDoesNotDecodeReportsTheError) {
  // A composing address over a good file is refused like a file that does not decode.
  for (const std::string& path : {testing::brokenVideo(), std::string(ANIMORA_TEST_OUTPUT_DIR) + "/missing.mp4",
                                  "concat:" + clip().path, "subfile,,start,0,end,0,,:" + clip().path}) {
    SCOPED_TRACE(path);
    // Cleared for each path, so the count of one error holds for that path alone.
    received.clear();
    auto player = makePlayer(path);
    EXPECT_EQ(player->state(), VideoPlayerView::State::Failed);
    EXPECT_EQ(count(PlayerNotificationCenter::kPrepared), 0);
    ASSERT_EQ(count(PlayerNotificationCenter::kError), 1);
    EXPECT_EQ(last(PlayerNotificationCenter::kError)->userInfo.get("ErrorState").toNumber(),
              VideoPlayerView::kErrorCannotDecode);
    // Failed is neither Paused nor Ended, so play() does nothing, and seekTo() returns before it
    // uses the file that was not opened.
    player->play();
    player->seekTo(1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->currentPicture(), nullptr);
  }
}

TEST_F(VideoPlayerViewTest, ShutdownTakesThePictureAndTheHostedViewsAway) {
  auto player = makePlayer(clip().path);
  auto gesture = platform::native::View::make(platform::native::Rect{0, 0, 320, 180});
  auto overlay = platform::native::View::make(platform::native::Rect{0, 0, 320, 180});
  player->setControlStyle(1);
  player->setOverlay(overlay, gesture);
  ASSERT_EQ(player->subviews().size(), 2u);
  // The overlay comes later in the list, above the gesture view.
  EXPECT_EQ(player->subviews()[1], overlay);
  player->play();
  player->shutdown();
  EXPECT_TRUE(player->subviews().empty());
  EXPECT_EQ(player->currentPicture(), nullptr);
  EXPECT_FALSE(player->isPlaying());
  // A stopped player ignores play(). The position is still 0 because no time passed between the
  // first play() and shutdown().
  player->play();
  advance(100);
  EXPECT_EQ(player->currentPlaybackTime(), 0);
}

TEST_F(VideoPlayerViewTest, FrameObserversHearEachChange) {
  auto player = makePlayer(clip().path);
  std::vector<platform::native::Rect> seen;
  player->addFrameObserver(platform::callable_fn<void(const platform::native::Rect&)>(
      owner.get(), [&](const platform::native::Rect& r) { seen.push_back(r); }));
  player->setFrame({0, 0, 667, 375});
  player->setFrame({0, 20, 375, 210.9375});
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], (platform::native::Rect{0, 20, 375, 210.9375}));
  // The picture keeps its shape inside the new frame.
  auto rect = player->pictureRect({667, 375});
  // A width of 667 would need a height of 375.19, more than the 375 there is, so the height
  // decides and the width becomes 666.67.
  EXPECT_NEAR(rect.width / rect.height, 16.0 / 9.0, 1e-9);
}

}  // namespace
}  // namespace platform::sdk

namespace platform::sdk {
namespace {

TEST_F(VideoPlayerViewTest, SoundPlaysThroughTheMixerFromThePlayPosition) {
  auto& output = platform::AudioOutput::main();
  // In manual mode the test pulls the samples itself through mix().
  output.select(platform::AudioOutput::Mode::Manual);
  auto player = makePlayer(clip().path);
  const auto& mixer = *output.mixer();
  const size_t before = mixer.voiceCount();
  // Seeking a paused player adds no voice; play() starts it from the new position.
  player->seekTo(1.0);
  player->play();
  EXPECT_EQ(mixer.voiceCount(), before + 1);
  // The voice starts at the play position: about a second of the tone is left.
  const size_t frames = 44100 * 3 / 2;
  // Two interleaved channels; a second and a half is pulled so that the end of the tone falls
  // inside it.
  std::vector<int16_t> pulled(2 * frames);
  output.mixer()->mix(pulled.data(), frames);
  size_t lastSounding = 0;
  for (size_t f = 0; f < frames; ++f)
    if (pulled[2 * f] != 0) lastSounding = f;
  // The last non-zero sample lies near one second, within 6 percent (2646 frames); a voice started
  // from the beginning would still sound at the end of the pull.
  EXPECT_NEAR(static_cast<double>(lastSounding), 44100, 44100 * 0.06);
  player->pause();
  EXPECT_EQ(mixer.voiceCount(), before);
  // Played again so that shutdown() has a voice to remove.
  player->play();
  player->shutdown();
  EXPECT_EQ(mixer.voiceCount(), before);
  // Puts the process-wide output back to null mode for the tests that run after this one.
  output.select(platform::AudioOutput::Mode::Null);
}

}  // namespace
}  // namespace platform::sdk
