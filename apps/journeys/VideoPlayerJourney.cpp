// The site's video player from home: pause and play on its overlay, a seek
// by dragging the position slider, the volume and brightness drags on the
// picture (right and left half), the menus (their buttons stay hidden, so
// none opens on the way), the comment area (nobody logged in: the login prompt, which
// leads to the login screen), back to home.

#include "apps/journeys/Journey.h"

namespace journeys {
namespace {

class VideoPlayerJourney : public Journey {
 protected:
  // The first card's video button on the site's first tab.
  Point videoButton() const { return {176, 258}; }
  // The video area lies under the status bar, 16:9 across the width; the
  // overlay's bottom bar (44 points) holds play or pause and the position
  // slider (from x 98, 196 points narrower than the window, its thumb 7
  // points wide each side); its top bar holds back.
  double videoHeight() const { return width() * 9 / 16; }
  double videoBottom() const { return 20 + videoHeight(); }
  Point picture() const { return {width() / 2, 20 + videoHeight() / 2}; }
  Point playOrPause() const { return {22, videoBottom() - 22}; }
  Point back() const { return {20, 42}; }
  Point slider(double share) const { return {98 + 7 + (width() - 196 - 14) * share, videoBottom() - 22}; }
  // A point of the picture's free middle, as shares of its width and height.
  Point onPicture(double x, double y) const { return {width() * x, 20 + videoHeight() * y}; }

  ::testing::AssertionResult opens() {
    if (auto started = start(dataDir(journeyName(), true)); !started)
      return ::testing::AssertionFailure() << "the host did not start";
    if (auto home = throughFeaturePages(); !home) return home;
    tap(videoButton());
    if (auto shown = reaches("video"); !shown) return shown;
    // The video plays once it is ready.
    return reaches("video-playing");
  }
  // The bars come with a single tap on the picture (told once no second
  // tap can follow) and stay 5 s after the last touch on them.
  ::testing::AssertionResult showOverlay() {
    if (host().isOn("video-overlay")) return ::testing::AssertionSuccess();
    tap(picture());
    return reaches("video-overlay");
  }
  ::testing::AssertionResult backHome() {
    if (auto overlay = showOverlay(); !overlay) return overlay;
    tap(back());
    if (auto left = reaches("video", false); !left) return left;
    return reaches("page-1");
  }

 private:
  static std::string journeyName() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
};

TEST_P(VideoPlayerJourney, PauseSeekAndBack) {
  ASSERT_TRUE(opens());
  ASSERT_TRUE(showOverlay());
  tap(playOrPause());
  ASSERT_TRUE(reaches("video-paused")) << "pause on the overlay";
  ASSERT_TRUE(showOverlay());
  tap(playOrPause());
  ASSERT_TRUE(reaches("video-playing")) << "play on the overlay";
  // The slider dragged to three quarters: the seek runs until the player
  // says it is done, and the video goes on from there.
  ASSERT_TRUE(showOverlay());
  drag(slider(0), slider(0.75));
  ASSERT_TRUE(reaches("video-second-half")) << "the seek by the slider";
  ASSERT_TRUE(reaches("video-seeking", false));
  // The menus' buttons stay hidden: no menu has opened on the way.
  EXPECT_FALSE(host().isOn("video-menu"));
  ASSERT_TRUE(backHome());
  stop();
}

TEST_P(VideoPlayerJourney, VolumeOnTheRightBrightnessOnTheLeft) {
  ASSERT_TRUE(opens());
  // Upwards on the right half: louder.
  drag(onPicture(0.75, 0.7), onPicture(0.75, 0.3));
  ASSERT_TRUE(reaches("video-louder"));
  EXPECT_FALSE(host().isOn("video-brighter"));
  // Downwards on the left half: darker, with the brightness bar shown,
  // which fades 2 s after the drag.
  drag(onPicture(0.25, 0.3), onPicture(0.25, 0.7));
  ASSERT_TRUE(reaches("video-darker"));
  ASSERT_TRUE(reaches("video-brightness-bar"));
  ASSERT_TRUE(reaches("video-brightness-bar", false));
  EXPECT_TRUE(host().isOn("video-louder"));
  ASSERT_TRUE(backHome());
  stop();
}

// Nobody is logged in: the login prompt (white, its button centred, half the
// area high) stands where the comments would be; it leads to the login screen.
TEST_P(VideoPlayerJourney, LoginPromptInsteadOfTheComments) {
  ASSERT_TRUE(opens());
  ASSERT_TRUE(reaches("video-login-prompt"));
  EXPECT_TRUE(looksLike("video-login-prompt", {{0, 0, width(), videoBottom() + 2}}));
  tap({width() / 2, (videoBottom() + 2 + height()) / 2});
  ASSERT_TRUE(reaches("login")) << "the prompt's button";
  ASSERT_TRUE(reaches("video", false));
  stop();
}

INSTANTIATE_TEST_SUITE_P(Profiles, VideoPlayerJourney, ::testing::ValuesIn(kProfiles), profileName);

}  // namespace
}  // namespace journeys
