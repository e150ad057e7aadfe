// The community's films from home on the film player screen: its bars
// shown by a tap on the film, pause, play, back mid-film to home; a seek by
// dragging the time bar to the end; replay and back after the end; the
// site's video player with its overlay.

#include "apps/journeys/Journey.h"

namespace journeys {
namespace {

class PlayerJourney : public Journey {
 protected:
  // The first card's buttons on the site's first tab (the page's own pixels).
  Point watchButton() const { return {55, 258}; }
  Point videoButton() const { return {176, 258}; }
  // The film fills an 854:480 area under the status bar; its control bar
  // lies along the film's bottom edge, the top bar with back along its top.
  double filmBottom() const { return 20 + width() * 480 / 854; }
  Point film() const { return {width() / 2, 20 + width() * 240 / 854}; }
  Point playOrPause() const { return {22, filmBottom() - 20}; }
  Point back() const { return {22, 40}; }
  // Each start of play hides the bars a second later, also bars shown by
  // a stop or a tap in between: that hide is waited for first. Then the
  // bars are shown, by a tap on the film when they are hidden.
  ::testing::AssertionResult barsSettled() { return reaches("film-bars-hiding", false); }
  ::testing::AssertionResult showBars() {
    if (auto settled = barsSettled(); !settled) return settled;
    if (host().isOn("film-bars")) return ::testing::AssertionSuccess();
    tap(film());
    return reaches("film-bars");
  }
  // The film plays with its bars gone (the hide after the start came).
  ::testing::AssertionResult playsWithoutBars() {
    if (auto playing = reaches("film-playing"); !playing) return playing;
    if (auto settled = barsSettled(); !settled) return settled;
    return reaches("film-bars", false);
  }
};

TEST_P(PlayerJourney, PauseAndBackMidFilm) {
  ASSERT_TRUE(start(dataDir("player", true)));
  ASSERT_TRUE(throughFeaturePages());
  tap(watchButton());
  // The bars hide once the film plays; a tap on the film brings them back.
  ASSERT_TRUE(playsWithoutBars());
  ASSERT_TRUE(showBars());
  tap(playOrPause());
  ASSERT_TRUE(reaches("film-stopped"));
  ASSERT_TRUE(showBars());
  tap(playOrPause());
  ASSERT_TRUE(playsWithoutBars());
  ASSERT_TRUE(showBars());
  tap(back());
  ASSERT_TRUE(reaches("closed")) << "back mid-film does not leave";
  ASSERT_TRUE(reaches("page-1"));
  stop();
}

TEST_P(PlayerJourney, SeekToTheEnd) {
  ASSERT_TRUE(start(dataDir("player-end", true)));
  ASSERT_TRUE(throughFeaturePages());
  tap(watchButton());
  ASSERT_TRUE(playsWithoutBars());
  ASSERT_TRUE(showBars());
  tap(playOrPause());
  ASSERT_TRUE(reaches("film-stopped"));
  // Dragging the time bar to its end shows the last step; letting go plays it to the end.
  drag({60, filmBottom() - 20}, {width() - 100, filmBottom() - 20});
  ASSERT_TRUE(reaches("film-ended"));
  stop();
}

// Letting go of the time bar plays its last step, and its start hides the
// bars a second later: a short last step ends before that, so the bars
// shown by the end go down again.
TEST_P(PlayerJourney, ReplayAndBackAfterTheEnd) {
  ASSERT_TRUE(start(dataDir("player-replay", true)));
  ASSERT_TRUE(throughFeaturePages());
  tap(watchButton());
  ASSERT_TRUE(playsWithoutBars());
  ASSERT_TRUE(showBars());
  drag({60, filmBottom() - 20}, {width() - 100, filmBottom() - 20});
  ASSERT_TRUE(reaches("film-ended"));
  ASSERT_TRUE(showBars());
  EXPECT_TRUE(looksLike("film-ended"));
  tap(playOrPause());
  ASSERT_TRUE(reaches("film-playing")) << "play after the end does not replay";
  ASSERT_TRUE(reaches("film-ended"));
  ASSERT_TRUE(showBars());
  tap(back());
  ASSERT_TRUE(reaches("closed")) << "back at the end does not leave";
  stop();
}

// The site's video player: its overlay brought by a tap on the video, play
// from the overlay, back to home.
TEST_P(PlayerJourney, VideoPlayerOverlay) {
  ASSERT_TRUE(start(dataDir("video", true)));
  ASSERT_TRUE(throughFeaturePages());
  tap(videoButton());
  ASSERT_TRUE(reaches("video"));
  // The video area lies under the status bar, 16:9 across the width; its
  // bottom bar starts with play, its top bar with back.
  const double videoBottom = 20 + width() * 9 / 16;
  const Point video{width() / 2, 20 + width() * 9 / 32};
  const Point play{22, videoBottom - 22};
  tap(video);
  ASSERT_TRUE(reaches("video-overlay"));
  tap(play);
  ASSERT_TRUE(reaches("video-playing")) << "play on the overlay";
  if (!host().isOn("video-overlay")) {
    tap(video);
    ASSERT_TRUE(reaches("video-overlay"));
  }
  tap({20, 42});
  ASSERT_TRUE(reaches("video", false));
  ASSERT_TRUE(reaches("page-1"));
  stop();
}

INSTANTIATE_TEST_SUITE_P(Profiles, PlayerJourney, ::testing::ValuesIn(kProfiles), profileName);

}  // namespace
}  // namespace journeys
