// The sample film from the loopback stand-in: loading, building the film
// root, playing every step under the manual clock, sound on film time,
// clearing and disposing.

#include <gtest/gtest.h>

#include "engine/assets/AudioPlayer.h"
#include "engine/player/MxSubtitle.h"
#include "engine/player/Screenplay.h"
#include "engine/player/tests/PlayerTestSupport.h"
#include "engine/rig/MxScene.h"

namespace {

using platform::Value;
using player_test::PlayerFixture;
namespace sg = samplegen;

class PlayerLoadTest : public PlayerFixture {};

TEST_F(PlayerLoadTest, TheSampleFilmLoadsAndIsAnnouncedAHundredMillisecondsAfterItWasBuilt) {
  player->loadRemote(std::string(sg::FILM_ID), sampleUrl(), tokenHeader());
  ASSERT_EQ(*trace.lines, std::vector<std::string>{"load.begin"});
  ASSERT_TRUE(advanceUntil([&] { return player->movie() != nullptr; }, 10000));
  EXPECT_EQ(trace.count("load.complete"), 0u) << "announced at once";
  frames(80);
  EXPECT_EQ(trace.count("load.complete"), 0u);
  frames(60);
  EXPECT_EQ(trace.withoutRunning(), (std::vector<std::string>{"load.begin", "load.complete"}));

  EXPECT_EQ(player->scriptId(), std::string(sg::FILM_ID));
  EXPECT_DOUBLE_EQ(player->totalTime(), sg::FILM_SECONDS);
  EXPECT_EQ(player->stepTotal(), sg::FILM_STEPS);
  EXPECT_EQ(player->currentStep(), -1);
  EXPECT_FALSE(player->isPlaying());
  // The statement list is the script's own list, the steps its step list.
  EXPECT_EQ(player->execStack()->items, player->playScript()->loadStack());
  EXPECT_EQ(player->steps(), player->playScript()->steps());

  Value scope = player->context();
  EXPECT_EQ(scope.get("Player").as<tarvine::Player>(), player);
  EXPECT_EQ(scope.get("Camera").as<tarvine::MxCamera>(), player->camera());
  EXPECT_EQ(scope.get("Subtitle").as<tarvine::MxSubtitle>(), player->subtitle());
  EXPECT_EQ(player->camera()->alias(), std::string("Camera"));
  EXPECT_EQ(player->camera()->getConstraintValue("register_player", Value(nullptr)).as<tarvine::Player>(), player);
  EXPECT_EQ(player->camera(), tarvine::MxCamera::instance());

  // Sound: the voice-over and the music of the screenplay.
  ASSERT_TRUE(player->audioPlayer());
  EXPECT_EQ(player->audioPlayer()->dubName(), std::string(sg::VOICE_OVER_ID));
  EXPECT_EQ(player->getBGMusic(), std::string(sg::MUSIC_ID));
}

TEST_F(PlayerLoadTest, AFailedDownloadSendsLoadErrorOnlyAndBuildsNothing) {
  player->loadRemote(std::string(sg::FILM_ID), url("/material/none/c.z"), tokenHeader());
  ASSERT_TRUE(advanceUntil([&] { return trace.count("load.error") > 0; }, 10000));
  settle(300);
  EXPECT_EQ(trace.withoutRunning(), (std::vector<std::string>{"load.begin", "load.error"}));
  EXPECT_EQ(player->movie(), nullptr);
  EXPECT_TRUE(player->screenplay());  // the document stays held
}

TEST_F(PlayerLoadTest, APlayerDisposedWithinTheHundredMillisecondsSendsNoLoadComplete) {
  player->loadRemote(std::string(sg::FILM_ID), sampleUrl(), tokenHeader());
  ASSERT_TRUE(advanceUntil([&] { return player->movie() != nullptr; }, 10000));
  player->dispose();
  frames(300);
  EXPECT_EQ(trace.count("load.complete"), 0u);
  EXPECT_EQ(player->movie(), nullptr);
}

TEST_F(PlayerLoadTest, TheSampleFilmPlaysEveryStepToItsEndUnderTheManualClock) {
  ASSERT_TRUE(loadSample());
  trace.lines->clear();
  int stops = 0;
  auto owner = std::make_shared<int>(0);
  player->addPlayStopListener(platform::callable_fn(
      owner, [&stops](const platform::ValueList&) { ++stops; }));

  // When each step is entered, in seconds of the manual clock since play.
  std::vector<double> entered;
  const double start = platform::RunLoop::main().now();
  player->addStepStartListener(platform::callable_fn(owner, [&entered, start](const platform::ValueList&) {
    entered.push_back((platform::RunLoop::main().now() - start) / 1000);
  }));

  player->gotoAndPlay();
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(player->currentStep(), 0);
  auto audio = player->audioPlayer();
  ASSERT_TRUE(audio);
  EXPECT_TRUE(audio->dubChannel()) << "the voice-over starts with play";

  // The sample film lasts 20 s; allow its moves to run out.
  for (int ms = 0; ms < 40000 && player->isPlaying(); ms += 10) platform::RunLoop::main().advance(10);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(player->currentStep(), sg::FILM_STEPS - 1);

  // Every step was announced in order, each after the action ends that closed the step before.
  std::vector<std::string> steps;
  for (const auto& l : *trace.lines)
    if (l.rfind("notify:notify.step.selected", 0) == 0) steps.push_back(l);
  std::vector<std::string> expected;
  for (int i = 0; i < sg::FILM_STEPS; ++i) expected.push_back("notify:notify.step.selected:" + std::to_string(i));
  EXPECT_EQ(steps, expected);
  EXPECT_GE(trace.count("animComplete"), static_cast<size_t>(sg::FILM_STEPS - 1));
  // The sample's camera moves last as long as their steps: each step starts at its fire time.
  ASSERT_EQ(entered.size(), static_cast<size_t>(sg::FILM_STEPS));
  for (int i = 0; i < sg::FILM_STEPS; ++i)
    EXPECT_NEAR(entered[static_cast<size_t>(i)], player->calcStepFireTime(i), 0.1) << "step " << i;
  EXPECT_GT(trace.count("notify:play.running"), 100u);
  // Film time ran to the start of the closing step, the film's stated length.
  EXPECT_GE(player->currentTime(), player->calcStepFireTime(sg::FILM_STEPS - 1));
  EXPECT_NEAR(player->currentTime(), sg::FILM_SECONDS, 0.1);
  // Sound stops with the film.
  EXPECT_FALSE(audio->dubChannel());
  EXPECT_FALSE(audio->bgMusicChannel());

  // Stopped: frames go on drawing, film time stands still.
  double t = player->currentTime();
  size_t running = trace.count("notify:play.running");
  frames(500);
  EXPECT_EQ(player->currentTime(), t);
  EXPECT_EQ(trace.count("notify:play.running"), running);
}

TEST_F(PlayerLoadTest, SoundStartsAtTheFilmTimeOfTheStepWherePlayBeginsAndStopsWithPlay) {
  ASSERT_TRUE(loadSample());
  auto audio = player->audioPlayer();
  ASSERT_TRUE(audio);
  player->gotoAndPlay(0);
  ASSERT_TRUE(audio->dubChannel());
  EXPECT_NEAR(audio->dubChannel()->position(), 0, 1);
  EXPECT_EQ(audio->currentBgMusicId(), sg::MUSIC_ID);
  frames(500);
  EXPECT_NEAR(audio->dubChannel()->position(), 500, 30) << "the voice-over runs with the clock";
  ASSERT_TRUE(advanceUntil([&] { return audio->bgMusicChannel() != nullptr; }, 5000));

  // Paused: everything stops; resumed: the step restarts with its sound at its fire time.
  player->pause();
  EXPECT_FALSE(audio->dubChannel());
  EXPECT_FALSE(audio->bgMusicChannel());
  player->resume();
  ASSERT_TRUE(audio->dubChannel());
  EXPECT_NEAR(audio->dubChannel()->position(), 0, 1);

  // From step 1 (film time 3 s) the 1 s voice-over has nothing left to play.
  player->gotoAndStop(0);
  player->gotoAndPlay(1);
  EXPECT_FALSE(audio->dubChannel());
  EXPECT_DOUBLE_EQ(player->currentTime(), 3);

  // Muted: nothing starts.
  player->silent(true);
  player->gotoAndPlay(0);
  EXPECT_FALSE(audio->dubChannel());
  EXPECT_TRUE(audio->isSilent());
}

TEST_F(PlayerLoadTest, APlayerWithoutAFilmTakesEveryCallQuietly) {
  EXPECT_EQ(player->loadSoundList().length(), 0u);
  player->stopSound();
  player->gotoAndPlay();
  player->play();
  player->gotoStep(2);
  player->gotoAndStop(1);
  player->pause();
  player->resume();
  player->flashBodys();
  player->setSelected(nullptr);
  EXPECT_FALSE(player->renderManual(1.0 / 24));
  EXPECT_FALSE(player->isPublishAble());
  frames(100);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->currentStep(), -1);
  player->clear();
  player->clear();
  EXPECT_EQ(player->currentStep(), -1);
}

TEST_F(PlayerLoadTest, EveryStepRebuildsItsStageFromTheStepRecord) {
  ASSERT_TRUE(loadSample());
  std::vector<std::string> registered;
  player->addEventListener(tarvine::EventType::TYPE_RUNTIME_REGISTER,
                           platform::makeListener([&registered](platform::Event& e) {
                             registered.push_back(e.data().as<tarvine::MxObject>()->alias().value_or(""));
                           }));
  player->gotoAndStop(4);
  EXPECT_EQ(player->currentStep(), 4);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_DOUBLE_EQ(player->currentTime(), player->calcStepFireTime(4));
  EXPECT_DOUBLE_EQ(player->calcStepFireTime(4), 3 + 4 + 2 + 4);
  ASSERT_TRUE(player->scene());
  EXPECT_EQ(player->scene()->alias(), std::string("S1"));
  EXPECT_EQ(registered, (std::vector<std::string>{"S1", "B1", "B2"}));
  Value scope = player->context();
  for (const char* alias : {"S1", "B1", "B2"}) EXPECT_TRUE(scope.get(alias).as<tarvine::MxObject>()) << alias;
  EXPECT_EQ(scope.get("B1").as<tarvine::MxObject>()->getConstraintValue("register_player").as<tarvine::Player>(),
            player);

  // Entering it again places the same characters: nothing is registered twice.
  player->gotoAndStop(5);
  player->gotoAndStop(4);
  EXPECT_EQ(registered, (std::vector<std::string>{"S1", "B1", "B2"}));
  EXPECT_EQ(player->getAllBody().size(), 2u);
}

TEST_F(PlayerLoadTest, ClearDropsTheFilmAndASecondLoadReplacesTheFilmRoot) {
  ASSERT_TRUE(loadSample());
  auto first = player->movie();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->display()->parent(), player.get());

  // A second load without clear: the first film root leaves the view.
  trace.lines->clear();
  ASSERT_TRUE(loadSample());
  EXPECT_NE(player->movie(), first);
  EXPECT_EQ(first->display()->parent(), nullptr);
  int roots = 0;
  for (int i = 0; i < player->length(); ++i)
    if (player->getChildAt(i) == player->movie()->display()) ++roots;
  EXPECT_EQ(roots, 1);

  player->gotoAndPlay();
  player->clear();
  EXPECT_EQ(player->movie(), nullptr);
  EXPECT_EQ(player->camera(), nullptr);
  EXPECT_EQ(player->audioPlayer(), nullptr);
  EXPECT_EQ(player->screenplay(), nullptr);
  EXPECT_EQ(player->stepTotal(), 0);
  EXPECT_EQ(player->currentStep(), -1);
  EXPECT_EQ(player->targetStep(), -1);
  EXPECT_TRUE(player->context().isMap());
  EXPECT_EQ(player->context().get("Player").kind(), Value::Kind::Undefined);
  EXPECT_TRUE(tarvine::MxCamera::instance()->getConstraintValue("register_player", Value(nullptr)).isNullish())
      << "the process camera must not keep the cleared player";
  EXPECT_DOUBLE_EQ(player->totalTime(), 0);
}

// The film's context map and the objects it names refer to each other (each
// takes the map as its context); clear and dispose must part them, and a
// looped action's timeline must not keep its character's action alive.
TEST_F(PlayerLoadTest, ClearAndDisposeReleaseEveryObjectOfThePlayedFilm) {
  auto namedObjects = [&] {
    std::vector<std::pair<std::string, std::weak_ptr<platform::Object>>> out;
    Value scope = player->context();
    for (const auto& key : scope.keys())
      if (key != "Camera" && key != "Player")  // the process camera lives on
        if (auto object = scope.get(key).as<platform::Object>()) out.emplace_back(key, object);
    return out;
  };
  auto expectReleased = [](const std::vector<std::pair<std::string, std::weak_ptr<platform::Object>>>& objects,
                           const std::weak_ptr<platform::Object>& root, const char* after) {
    for (const auto& [name, object] : objects) EXPECT_TRUE(object.expired()) << name << " kept after " << after;
    EXPECT_TRUE(root.expired()) << "film root kept after " << after;
  };
  auto playSomeSteps = [&] {
    player->gotoAndPlay();
    // Into step 3: the walk loops and the lift is about to start.
    for (int ms = 0; ms < 10000 && player->currentStep() < 3; ms += 10) platform::RunLoop::main().advance(10);
    frames(600);
  };

  ASSERT_TRUE(loadSample());
  playSomeSteps();
  auto first = namedObjects();
  ASSERT_GE(first.size(), 5u);  // S1, B1, B2, B3, Subtitle
  std::weak_ptr<platform::Object> firstRoot = player->movie();
  player->clear();
  frames(100);
  expectReleased(first, firstRoot, "clear");

  trace.lines->clear();
  ASSERT_TRUE(loadSample());
  playSomeSteps();
  auto second = namedObjects();
  ASSERT_GE(second.size(), 5u);
  std::weak_ptr<platform::Object> secondRoot = player->movie();
  std::weak_ptr<platform::Object> self = player;
  player->dispose();
  if (player->parent()) player->parent()->removeChild(player.get());
  player.reset();
  frames(100);
  expectReleased(second, secondRoot, "dispose");
  EXPECT_TRUE(self.expired()) << "the disposed player is kept";
}

TEST_F(PlayerLoadTest, TheFilmFitsTheViewKeepingItsAspect) {
  ASSERT_TRUE(loadSample());
  player->setWidth(1080);
  player->setHeight(607.5);
  auto movie = player->movie();
  EXPECT_DOUBLE_EQ(movie->width(), 854);
  EXPECT_DOUBLE_EQ(movie->height(), 480);
  EXPECT_NEAR(movie->scale(), 1080.0 / 854, 1e-9);
  EXPECT_DOUBLE_EQ(movie->x(), 1080 * 0.5 - 854 * 0.5);
  EXPECT_DOUBLE_EQ(movie->y(), 607.5 * 0.5 - 480 * 0.5);
}

}  // namespace
