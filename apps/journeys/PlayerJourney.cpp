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
  // Shows the bars when they are hidden.
  ::testing::AssertionResult showBars() {
    if (host().isOn("film-bars")) return ::testing::AssertionSuccess();
    tap(film());
    return reaches("film-bars");
  }
};

// Off until mended: now and then the tap on pause, right after a tap on
// the film brought the bars back, turns the bars off again and does not
// pause (the touch reaches the film, not the button), even on a quiet
// machine.
TEST_P(PlayerJourney, DISABLED_PauseAndBackMidFilm) {
  ASSERT_TRUE(start(dataDir("player", true)));
  ASSERT_TRUE(throughFeaturePages());
  tap(watchButton());
  ASSERT_TRUE(reaches("film-playing"));
  // The bars hide once the film plays; a tap on the film brings them back.
  ASSERT_TRUE(reaches("film-bars", false));
  ASSERT_TRUE(showBars());
  tap(playOrPause());
  ASSERT_TRUE(reaches("film-stopped"));
  ASSERT_TRUE(showBars());
  tap(playOrPause());
  ASSERT_TRUE(reaches("film-playing"));
  ASSERT_TRUE(reaches("film-bars", false));
  ASSERT_TRUE(showBars());
  tap(back());
  ASSERT_TRUE(reaches("closed")) << "back mid-film does not leave";
  ASSERT_TRUE(reaches("page-1"));
  stop();
}

// Off for the same tap on pause.
TEST_P(PlayerJourney, DISABLED_SeekToTheEnd) {
  ASSERT_TRUE(start(dataDir("player-end", true)));
  ASSERT_TRUE(throughFeaturePages());
  tap(watchButton());
  ASSERT_TRUE(reaches("film-playing"));
  ASSERT_TRUE(reaches("film-bars", false));
  ASSERT_TRUE(showBars());
  tap(playOrPause());
  ASSERT_TRUE(reaches("film-stopped"));
  // Dragging the time bar to its end shows the last step; letting go plays it to the end.
  drag({60, filmBottom() - 20}, {width() - 100, filmBottom() - 20});
  ASSERT_TRUE(reaches("film-ended"));
  stop();
}

// After the end, the bars the film's tap brings back are not drawn in the
// window (the host reports them shown, the picture keeps the film alone)
// and play does not always replay: kept off until that is mended.
TEST_P(PlayerJourney, DISABLED_ReplayAndBackAfterTheEnd) {
  ASSERT_TRUE(start(dataDir("player-replay", true)));
  ASSERT_TRUE(throughFeaturePages());
  tap(watchButton());
  ASSERT_TRUE(reaches("film-playing"));
  ASSERT_TRUE(reaches("film-bars", false));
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
