// The player screen on the sample film from the stand-in: layout and comment
// view, loading, the controls, the timeline, the idle mode, backing out, and
// its pictures at the two screen profiles.

#include <gtest/gtest.h>

#include "FilmScreens.h"
#include "app/shell/BackManager.h"
#include "app/shell/PlayerAction.h"
#include "engine/player/Movie.h"
#include "engine/player/MxSubtitle.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/ProgressEvent.h"
#include "engine/widgets/TimelineBar.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/Stage.h"
#include "platform/scene/tests/TapOn.h"

namespace {

using kestrova::app::BackManager;
using kestrova::app::PlayerScreen;
using platform::Value;

class PlayerScreenTest : public apptest::FilmScreens {
 protected:
  tarvine::UITemplateRef layout() const { return playerScreen()->uiTemplate(); }
  bool shown(const char* alias) const {
    auto v = view<tarvine::ViewControl>(layout(), alias);
    return v && v->exists();
  }
  std::string label(const char* alias) const { return view<tarvine::Label>(layout(), alias)->text(); }
  // A finger on the view of that alias, through the gesture layer.
  void tap(const char* alias) { platform::test::tapOn(*app->sceneGraph(), *view<tarvine::ViewControl>(layout(), alias)); }
  // A finger down and up on the film, in native stage pixels.
  void tapFilm() {
    auto graph = app->sceneGraph();
    graph->injectTouches({{1, platform::TouchPhase::Began, 375, 240}});
    advance(50);
    graph->injectTouches({{1, platform::TouchPhase::Ended, 375, 240}});
    advance(50);
  }
  // The timeline dragged to a step, then let go.
  void drag(int step, bool release) {
    auto bar = view<tarvine::TimelineBar>(layout(), "timeline");
    tarvine::ProgressEvent moved(tarvine::ProgressEvent::PROGRESS, false, step, bar->maximum());
    bar->dispatchEvent(moved);
    if (release) {
      tarvine::ProgressEvent ended(tarvine::ProgressEvent::PROGRESS_END, false, step, bar->maximum());
      bar->dispatchEvent(ended);
    }
  }
  std::string idleMode() const { return platform::NativeApplication::nativeApplication()->systemIdleMode(); }
};

using apptest::Profile;
class PlayerPictureTest : public PlayerScreenTest, public ::testing::WithParamInterface<Profile> {};

TEST_F(PlayerScreenTest, TheFilmFillsTheTopWithTheCommentsBelowAndPlaysFromItsFirstStep) {
  launch(750, 1334);
  shell().send(kPlayer, request(filmUrl()));
  ASSERT_TRUE(advanceUntil([&] { return tarvine::Loading::current() != nullptr; }, 20000));
  EXPECT_EQ(tarvine::Loading::current()->text(), "正在加载中......");
  // The viewport is 1294 rows high: the film takes 750 x 421, the comments the rest.
  auto screen = playerScreen();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->width(), 750);
  EXPECT_EQ(layout()->width(), 750);
  EXPECT_EQ(layout()->height(), 421);
  ASSERT_EQ(comments->size(), 1u);
  const auto& c = *comments->front();
  EXPECT_EQ(c.url, "http://comments.example/1");
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.y, 421);
  EXPECT_EQ(c.width, 750);
  EXPECT_EQ(c.height, 1294 - 421);
  EXPECT_EQ(BackManager::instance().length(), 1u);

  ASSERT_TRUE(advanceUntil([&] { return filmOf(layout())->movie() && filmOf(layout())->isPlaying(); }, 20000));
  auto film = filmOf(layout());
  EXPECT_FALSE(tarvine::Loading::current());
  EXPECT_EQ(film->currentStep(), 0);
  auto bar = view<tarvine::TimelineBar>(layout(), "timeline");
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), samplegen::FILM_STEPS - 1);
  EXPECT_EQ(label("durationText").substr(5), "/00:20");
  EXPECT_FALSE(shown("playBtn"));
  EXPECT_TRUE(shown("pauseBtn"));
  EXPECT_EQ(idleMode(), platform::NativeApplication::IDLE_MODE_KEEP_AWAKE);
  // The film was asked for with the login token as its header.
  bool withToken = false;
  for (const auto& r : server.requests())
    if (r.path == "/material/" + samplegen::filmPath(samplegen::FILM_ID)) withToken = r.header("X-TOKEN-ID") == kToken;
  EXPECT_TRUE(withToken);
  // The bars hide a second after the film started.
  EXPECT_TRUE(shown("topPanel"));
  advance(1000);
  EXPECT_FALSE(shown("topPanel"));
  EXPECT_FALSE(shown("controlPanel"));
  // Film time shows as it runs.
  advance(2000);
  EXPECT_NE(label("durationText").substr(0, 5), "00:00");
}

TEST_F(PlayerScreenTest, PauseShowsTheBarsPlayHidesThemASecondLaterAndTapsOnTheFilmFlipThem) {
  launch();
  openPlayer();
  auto film = filmOf(layout());
  advance(1000);
  ASSERT_FALSE(shown("topPanel"));
  // A tap on the film shows the bars, a second one hides them.
  tapFilm();
  EXPECT_TRUE(shown("topPanel"));
  EXPECT_TRUE(shown("controlPanel"));
  tapFilm();
  EXPECT_FALSE(shown("topPanel"));

  // A person shows the bars again to reach the pause button.
  tapFilm();
  ASSERT_TRUE(shown("controlPanel"));
  tap("pauseBtn");
  EXPECT_FALSE(film->isPlaying());
  EXPECT_TRUE(shown("playBtn"));
  EXPECT_FALSE(shown("pauseBtn"));
  EXPECT_TRUE(shown("topPanel"));
  EXPECT_TRUE(shown("controlPanel"));
  // Play, then pause within the second: the play's timer still hides the bars.
  tap("playBtn");
  EXPECT_TRUE(film->isPlaying());
  EXPECT_TRUE(shown("pauseBtn"));
  advance(400);
  tap("pauseBtn");
  EXPECT_TRUE(shown("topPanel"));
  advance(700);
  EXPECT_FALSE(shown("topPanel"));
  EXPECT_FALSE(shown("controlPanel"));
  EXPECT_TRUE(shown("playBtn"));
}

// The control bar, when shown, lies under the film, not over it: the film's
// subtitle line (and the whole film picture) stays clear of it.
TEST_P(PlayerPictureTest, TheControlBarLeavesTheFilmAndItsSubtitleLineUncovered) {
  {
    const Profile& p = GetParam();
    launch(p.w, p.h, p.dpi);
    openPlayer();
    advance(1100);
    tapFilm();
    ASSERT_TRUE(shown("controlPanel"));
    auto film = filmOf(layout());
    ASSERT_TRUE(film && film->movie());
    auto* stage = app->sceneGraph()->stage().get();
    const platform::Rectangle bar = view<tarvine::ViewControl>(layout(), "controlPanel")->getBounds(stage);
    const platform::Rectangle line = film->movie()->subtitle()->display()->getBounds(stage);
    const double pictureBottom =
        film->movie()->display()->localToGlobal(platform::Point(0, film->movie()->height())).y;
    EXPECT_GT(line.height, 0);
    EXPECT_LE(line.bottom(), bar.y + 0.5) << "the subtitle line runs under the control bar";
    EXPECT_LE(pictureBottom, bar.y + 0.5) << "the film's picture runs under the control bar";
    EXPECT_NEAR(bar.bottom(), layout()->getBounds(stage).bottom(), 0.5) << "the bar ends the film area";
  }
}

TEST_F(PlayerScreenTest, DraggingTheTimelineStopsAtTheStepAndLettingGoPlaysFromIt) {
  launch();
  openPlayer();
  auto film = filmOf(layout());
  EXPECT_FALSE(shown("progressStepLabel"));
  struct Row {
    int step;
    const char* text;
  };
  for (const Row& row : {Row{2, "3"}, Row{samplegen::FILM_STEPS - 1, "END"}, Row{0, "1"}}) {
    drag(row.step, false);
    EXPECT_EQ(film->currentStep(), row.step) << row.text;
    EXPECT_FALSE(film->isPlaying()) << row.text;
    EXPECT_TRUE(shown("progressStepLabel"));
    EXPECT_TRUE(shown("progressTimeLabel"));
    EXPECT_EQ(label("progressStepLabel"), row.text);
    EXPECT_EQ(label("progressTimeLabel"), film->formatCurrentTime());
  }
  drag(3, true);
  EXPECT_FALSE(shown("progressStepLabel"));
  EXPECT_FALSE(shown("progressTimeLabel"));
  EXPECT_TRUE(film->isPlaying());
  EXPECT_EQ(film->currentStep(), 3);
  EXPECT_TRUE(shown("pauseBtn"));
  // Step changes move the timeline.
  ASSERT_TRUE(advanceUntil([&] { return film->currentStep() == 4; }, 20000));
  EXPECT_EQ(view<tarvine::TimelineBar>(layout(), "timeline")->value(), 4);
}

// A finger across the timeline to its last step, through the gesture
// layer; the release plays that step, its start hides the bars a second
// later, also when the film has ended (and shown them) before.
TEST_F(PlayerScreenTest, LettingGoAtTheLastStepEndsTheFilmAndTheStartsHideStillTakesTheBarsDown) {
  launch();
  openPlayer();
  auto film = filmOf(layout());
  std::shared_ptr<kestrova::app::PlayerAction> controls;
  for (const auto& c : layout()->controllers())
    if (auto a = std::dynamic_pointer_cast<kestrova::app::PlayerAction>(c)) controls = a;
  ASSERT_TRUE(controls);
  EXPECT_TRUE(controls->panelsHidePending());
  advance(1000);
  EXPECT_FALSE(controls->panelsHidePending());
  ASSERT_FALSE(shown("controlPanel"));
  tapFilm();
  ASSERT_TRUE(shown("controlPanel"));

  auto graph = app->sceneGraph();
  const auto bar = view<tarvine::TimelineBar>(layout(), "timeline")->getBounds(graph->stage().get());
  const double y = bar.y + bar.height / 2;
  auto at = [&](double x) { return platform::test::nativePointOf(*graph, {x, y}); };
  graph->injectTouches({{1, platform::TouchPhase::Began, at(bar.x + 4).x, at(bar.x + 4).y}});
  for (int i = 1; i <= 10; ++i) {
    advance(16);
    const auto p = at(bar.x + 4 + (bar.width + 20) * i / 10);
    graph->injectTouches({{1, platform::TouchPhase::Moved, p.x, p.y}});
  }
  EXPECT_EQ(label("progressStepLabel"), "END");
  const auto p = at(bar.x + bar.width + 24);
  graph->injectTouches({{1, platform::TouchPhase::Ended, p.x, p.y}});
  EXPECT_EQ(film->currentStep(), film->stepTotal() - 1);
  EXPECT_TRUE(controls->panelsHidePending());

  ASSERT_TRUE(advanceUntil([&] { return !film->isPlaying(); }, 20000));
  EXPECT_TRUE(shown("playBtn"));
  // Bars shown by the end stay only until the start's hide comes.
  EXPECT_EQ(shown("controlPanel"), controls->panelsHidePending());
  ASSERT_TRUE(advanceUntil([&] { return !controls->panelsHidePending(); }, 2000));
  EXPECT_FALSE(shown("controlPanel"));
  EXPECT_FALSE(shown("topPanel"));
  // The film's tap brings them back; play starts the film again.
  tapFilm();
  ASSERT_TRUE(shown("controlPanel"));
  tap("playBtn");
  EXPECT_TRUE(film->isPlaying());
  EXPECT_EQ(film->currentStep(), 0);
}

TEST_F(PlayerScreenTest, TheDeviceMaySleepTenSecondsAfterTheFilmStopped) {
  launch();
  openPlayer();
  EXPECT_EQ(idleMode(), platform::NativeApplication::IDLE_MODE_KEEP_AWAKE);
  tap("pauseBtn");
  advance(9900);
  EXPECT_EQ(idleMode(), platform::NativeApplication::IDLE_MODE_KEEP_AWAKE);
  // Playing again within the ten seconds cancels the pending change (the
  // load's timer hid the bars meanwhile: a tap on the film shows them).
  tapFilm();
  ASSERT_TRUE(shown("controlPanel"));
  tap("playBtn");
  advance(200);
  EXPECT_EQ(idleMode(), platform::NativeApplication::IDLE_MODE_KEEP_AWAKE);
  tap("pauseBtn");
  advance(10100);
  EXPECT_EQ(idleMode(), platform::NativeApplication::IDLE_MODE_NORMAL);
}

TEST_F(PlayerScreenTest, TheBackButtonClosesWithNoDataAndTheShellsFinishWithItsOwn) {
  launch();
  openPlayer();
  auto film = filmOf(layout());
  // The back button: "complete" with no data, so the shell is told to close the stage.
  tap("backBtn");
  EXPECT_EQ(shell().calls.back(), "finishAirActivity");
  EXPECT_FALSE(app->isAwake());
  EXPECT_FALSE(film->movie());
  EXPECT_TRUE(comments->front()->disposed);
  EXPECT_EQ(BackManager::instance().length(), 0u);
  EXPECT_EQ(idleMode(), platform::NativeApplication::IDLE_MODE_NORMAL);

  // The same screen serves the next request, with a new comment view.
  const size_t calls = shell().calls.size();
  openPlayer();
  EXPECT_EQ(playerScreen()->uiTemplate(), layout());
  ASSERT_EQ(comments->size(), 2u);
  EXPECT_FALSE(comments->back()->disposed);
  // The shell's finish: the screen closes with {"isFinish": true} and the shell gets no answer.
  shell().send(kFinish, Value::map());
  advance(10);
  EXPECT_EQ(shell().calls.size(), calls);
  EXPECT_FALSE(app->isAwake());
  EXPECT_TRUE(comments->back()->disposed);
  EXPECT_EQ(BackManager::instance().length(), 0u);
}

TEST_F(PlayerScreenTest, AtTheEndPlayStartsTheFilmAgainAndBackLeavesMidFilmOrAtTheEnd) {
  launch();
  openPlayer();
  auto film = filmOf(layout());
  ASSERT_TRUE(advanceUntil([&] { return !film->isPlaying(); }, 120000));
  EXPECT_EQ(film->currentStep(), film->stepTotal() - 1);
  EXPECT_TRUE(shown("playBtn"));
  tap("playBtn");
  EXPECT_TRUE(film->isPlaying());
  EXPECT_EQ(film->currentStep(), 0);
  // Mid-film, the bars hidden: a tap on the film shows them, back leaves.
  advance(2000);
  ASSERT_FALSE(shown("topPanel"));
  tapFilm();
  ASSERT_TRUE(shown("topPanel"));
  tap("backBtn");
  EXPECT_EQ(shell().calls.back(), "finishAirActivity");
  EXPECT_FALSE(film->movie());
  // At the end of the next film, back leaves too.
  openPlayer();
  film = filmOf(layout());
  ASSERT_TRUE(advanceUntil([&] { return film->movie() && !film->isPlaying(); }, 120000));
  const size_t calls = shell().calls.size();
  tap("backBtn");
  ASSERT_GT(shell().calls.size(), calls);
  EXPECT_EQ(shell().calls.back(), "finishAirActivity");
}

TEST_F(PlayerScreenTest, AFilmThatCannotBeLoadedShowsTheToastAndTheScreenStays) {
  launch();
  shell().send(kPlayer, request(server.baseUrl() + "/material/no/such/film/c.z"));
  ASSERT_TRUE(advanceUntil([&] { return !shell().calls.empty() && shell().calls.back() == "toast 加载失败!"; }, 20000));
  EXPECT_FALSE(tarvine::Loading::current());
  EXPECT_TRUE(app->isAwake());
  EXPECT_EQ(BackManager::instance().length(), 1u);
  // Without a film the controls stay as they were.
  EXPECT_TRUE(shown("playBtn"));
  shell().send(kFinish, Value::map());
  advance(10);
  EXPECT_FALSE(app->isAwake());
}

// Stopped at the third step with the bars shown and the drag labels up.
TEST_P(PlayerPictureTest, MatchesItsReferencePicture) {
  const Profile& p = GetParam();
  launch(p.w, p.h, p.dpi);
  openPlayer();
  // The bars hide a second after play starts; a tap on the film shows them.
  advance(1100);
  ASSERT_FALSE(shown("controlPanel"));
  tapFilm();
  ASSERT_TRUE(shown("controlPanel"));
  tap("pauseBtn");
  ASSERT_TRUE(shown("playBtn"));
  drag(2, false);
  advance(100);
  auto picture = app->sceneGraph()->stage()->drawToBitmapData(nullptr, false);
  std::string why;
  EXPECT_TRUE(platform::matchesReference(
      *picture, std::string(ANIMORA_SOURCE_DIR) + "/app/shell/tests/reference/player-" + p.name + ".png",
      std::string(ANIMORA_TEST_OUTPUT_DIR) + "/player-" + p.name + ".png", 24, 0.01, &why))
      << why;
}

INSTANTIATE_TEST_SUITE_P(Profiles, PlayerPictureTest, ::testing::ValuesIn(apptest::kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
