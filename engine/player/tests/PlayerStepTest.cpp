// The step engine and the statement runner on films built from statements:
// step times, the play controls, the end of a step, the runner's rules, and
// downloaded script text that misbehaves.

#include <gtest/gtest.h>

#include "engine/assets/AudioPlayer.h"
#include "engine/player/MxSubtitle.h"
#include "engine/player/tests/PlayerTestSupport.h"
#include "engine/rig/MxScene.h"
#include "platform/scene/GlowFilter.h"

namespace {

using platform::Value;
using platform::ValueList;
using player_test::PlayerFixture;
using tarvine::PlayScriptItemList;

// Fixture for films built from statements instead of a download. A test writes its film with
// film(), loads it with buildFilm(), puts the recording sprite into the film's scope with probe(),
// and then drives the player through play calls and frames(). What the statements did is read from
// calls_; which steps were entered is read from the event trace. Tests that use the sprite call
// probe() after buildFilm and before play, because T has to be in the scope when the statements
// run.
class PlayerStepTest : public PlayerFixture {
 protected:
  // A sprite named "T" in the film's scope whose "play", "playSound" and
  // "mark" methods record their arguments.
  std::shared_ptr<tarvine::MxSprite> probe() {
    auto sprite = tarvine::MxBasic::create<tarvine::MxSprite>();
    // The recording functions capture this copy of the pointer and not the fixture, so the list
    // stays alive as long as a sprite still holds them.
    auto calls = calls_;
    for (const char* name : {"play", "playSound", "mark"}) {
      // Captured by value below, so each of the three functions records under its own name.
      std::string n = name;
      sprite->registerInterface(name, Value::function([calls, n](const ValueList& a) {
                                  Value args = Value::array();
                                  for (const auto& v : a) args.push(v);
                                  // An entry is the method name followed directly by the arguments
                                  // as a JSON array: mark(3) becomes mark[3]. An undefined
                                  // argument shows up as null.
                                  calls->push_back(n + args.toJson());
                                  return Value();
                                }),
                                "register.play");
    }
    Value scope = player->context();
    scope.set("T", Value(sprite));
    return sprite;
  }
  // Lists the indexes of the entered steps, as text and in order, taken from the step-selected
  // notices since the trace was last cleared.
  std::vector<std::string> stepsEntered() const {
    std::vector<std::string> out;
    // rfind with position 0 tests for a prefix. That prefix has 7 + 20 + 1 = 28 characters, the
    // number substr skips, so "notify:notify.step.selected:12" gives "12". Change the two
    // together.
    for (const auto& l : *trace.lines)
      if (l.rfind("notify:notify.step.selected:", 0) == 0) out.push_back(l.substr(28));
    return out;
  }
  std::shared_ptr<std::vector<std::string>> calls_ = std::make_shared<std::vector<std::string>>();
};

TEST_F(PlayerStepTest, StepLengthsAndFireTimesComeFromTheDelaysBeforeTheStepStatements) {
  // The delay of a step statement is the length of the step before it. Delays 0, 2, 3 give step 0
  // a length of 2 and step 1 a length of 3; the last step has no successor and gets 0. Fire times
  // are the running sums 0, 0 + 2 = 2 and 2 + 3 = 5.
  buildFilm(film({step(0), step(2), step(3)}));
  const double lengths[] = {2, 3, 0};
  const double fires[] = {0, 2, 5};
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(player->getStepTimeLength(i), lengths[i]) << i;
    EXPECT_DOUBLE_EQ(player->calcStepFireTime(i), fires[i]) << i;
  }
  // An index past the end gives the fire time of the last step.
  EXPECT_DOUBLE_EQ(player->calcStepFireTime(7), 5);
  EXPECT_EQ(player->stepMax(), 2);
  // The setter clamps to 0..stepMax(): -5 becomes 0 and 9 becomes 2.
  for (int v : {-5, 0, 1, 2, 9}) {
    player->setCurrentStep(v);
    EXPECT_EQ(player->currentStep(), std::clamp(v, 0, 2));
  }
}

TEST_F(PlayerStepTest, StepsOfLengthZeroRunThroughWithinTheCallEvenByTheThousand) {
  PlayScriptItemList items;
  // An engine that entered each step from inside the previous one would nest thousands of calls
  // deep here.
  for (int i = 0; i < 3000; ++i) items.push_back(step(0));
  buildFilm(film(items));
  int stops = 0;
  // The listener is bound to this object's lifetime, so it has to stay in scope until the play
  // stop has been counted.
  auto owner = std::make_shared<int>(0);
  player->addPlayStopListener(
      platform::callable_fn(owner, [&stops](const ValueList&) { ++stops; }));
  player->gotoAndPlay();
  // No frame has been advanced since gotoAndPlay, so the whole film ran inside that call.
  EXPECT_FALSE(player->isPlaying());
  // Passing from one step to the next does not count as a play stop; only the end of the film
  // does.
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(player->currentStep(), 2999);
  auto entered = stepsEntered();
  ASSERT_EQ(entered.size(), 3000u);
  EXPECT_EQ(entered.front(), "0");
  EXPECT_EQ(entered.back(), "2999");
}

TEST_F(PlayerStepTest, AStepEndsWithItsTimedMoveOrWhenItsLengthHasPassedWithNothingToAwait) {
  // Step 0 (length 5) moves the camera for 1 s; step 1 (length 2) starts
  // nothing; step 2 is the last.
  buildFilm(film({step(0), call("Camera", "moveTo", Value::array({0.1, 0, 0, 1}), 0), step(5), step(2)}));
  player->gotoAndPlay();
  EXPECT_EQ(player->currentStep(), 0);
  // 0.9 s is still inside the camera's 1 s move.
  frames(900);
  EXPECT_EQ(player->currentStep(), 0);
  // 1.2 s in total: the move has ended, long before the step's length of 5 s.
  frames(300);
  EXPECT_EQ(player->currentStep(), 1) << "the camera's move ends step 0";
  EXPECT_EQ(trace.count("animComplete"), 1u);
  // Fire times follow from the written delays and do not shift when a step ends early. Film time
  // therefore jumps from about 1 s to 5 s here, and the frames left over from the 1200 ms add
  // about 0.2 s.
  EXPECT_DOUBLE_EQ(player->calcStepFireTime(1), 5);
  EXPECT_GE(player->currentTime(), 5) << "entering a step sets film time to its fire time";
  EXPECT_LT(player->currentTime(), 5.25);
  // Step 1 has now run for about 1.7 s of its 2 s; the next 500 ms take it past the end.
  frames(1500);
  EXPECT_EQ(player->currentStep(), 1);
  EXPECT_TRUE(player->isPlaying());
  frames(500);
  EXPECT_EQ(player->currentStep(), 2) << "step 1 ends when its 2 s have passed";
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(stepsEntered(), (std::vector<std::string>{"0", "1", "2"}));
}

TEST_F(PlayerStepTest, PlayControlsChooseWhereToStartAndWhereToStop) {
  buildFilm(film({step(0), step(1), step(1), step(1)}));
  // After loading the current step is -1: play starts at 0 through the clamp.
  player->play();
  EXPECT_EQ(player->currentStep(), 0);
  // play() aims at the last step, index 3.
  EXPECT_EQ(player->targetStep(), 3);
  EXPECT_FALSE(player->isPreview());
  // gotoStep plays one step and stops after it.
  player->gotoStep(1);
  EXPECT_TRUE(player->isPreview());
  EXPECT_EQ(player->targetStep(), 1);
  // Step 1 lasts 1 s, the delay of the statement after it, so 1.1 s is enough to finish it.
  frames(1100);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->currentStep(), 1);
  // gotoStep of the last step only shows it.
  trace.lines->clear();
  player->gotoStep(3);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(stepsEntered(), std::vector<std::string>{"3"});
  // play on the last step starts again from 0.
  player->play();
  EXPECT_EQ(player->currentStep(), 0);
  EXPECT_TRUE(player->isPlaying());
}

TEST_F(PlayerStepTest, PauseFreezesFilmTimeAndResumeRestartsTheStep) {
  buildFilm(film({step(0), step(2), step(2)}));
  // resume without a pause while stopped does nothing.
  player->gotoAndStop(0);
  player->resume();
  EXPECT_FALSE(player->isPlaying());
  // Step 1 fires at 2 s, so film time starts there and reads about 2.5 after half a second.
  player->gotoAndPlay(1);
  frames(500);
  EXPECT_NEAR(player->currentTime(), 2.5, 0.05);
  player->pause();
  // Taken after the pause, so that the comparison below shows whether any running notice was sent
  // while paused.
  size_t running = trace.count("notify:play.running");
  double t = player->currentTime();
  frames(500);
  EXPECT_EQ(player->currentTime(), t);
  EXPECT_EQ(trace.count("notify:play.running"), running);
  player->resume();
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(player->currentStep(), 1);
  // Film time goes back from about 2.5 to the step's fire time: resuming enters the step anew and
  // does not continue from the paused moment.
  EXPECT_DOUBLE_EQ(player->currentTime(), 2);
}

TEST_F(PlayerStepTest, AFilmWithoutStepsDoesNothingOnPlay) {
  // The film has a statement but no step statement, so the step count is 0.
  buildFilm(film({call("Subtitle", "play", Value::array({"x"}))}));
  EXPECT_EQ(player->stepTotal(), 0);
  // With no steps there is no valid index to clamp to, and both values keep their initial -1.
  player->setCurrentStep(4);
  player->setTargetStep(4);
  EXPECT_EQ(player->currentStep(), -1);
  EXPECT_EQ(player->targetStep(), -1);
  player->gotoAndPlay();
  player->play();
  player->gotoStep(0);
  player->gotoAndStop(0);
  frames(100);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(stepsEntered(), std::vector<std::string>{});
}

TEST_F(PlayerStepTest, TheRunnerPassesDelaysSkipsHiddenSubtitlesAndEvaluatesBracedArguments) {
  buildFilm(film({step(0), call("T", "play", Value::array({"a", 1}), 1.5), call("T", "mark", Value::array({"{1+2}"})),
                  call("T", "mark", Value::array({"{1}{2}", "{x}}", "{}", "plain"})),
                  call("Subtitle", "play", Value::array({"看得见"}))},
                 ""));
  // Needed before the first play, as the T statements look the sprite up in the scope.
  probe();
  player->gotoAndStop(0);  // only the stage: the own statements do not run
  EXPECT_TRUE(calls_->empty());
  player->gotoAndPlay(0);
  // All three calls are there without a frame having passed: the runner does not wait out the 1.5
  // s of the first statement but hands the delay on.
  ASSERT_EQ(calls_->size(), 3u);
  // The two written arguments are padded with undefined up to four, so that the delay lands in
  // fifth place.
  EXPECT_EQ((*calls_)[0], "play[\"a\",1,null,null,1.5]") << "the delay reaches the action as fifth argument";
  EXPECT_EQ((*calls_)[1], "mark[3]");
  // "{1}{2}" and "{x}}" hold further braces inside the outer pair and stay plain text. "{}" is an
  // empty script and yields no value, shown as null.
  EXPECT_EQ((*calls_)[2], "mark[\"{1}{2}\",\"{x}}\",null,\"plain\"]") << "only a text braced once is script";
  EXPECT_EQ(player->subtitle()->text(), "看得见");

  player->setSubtitleVisible(false);
  player->gotoAndPlay(0);
  EXPECT_EQ(player->subtitle()->text(), "") << "a hidden subtitle's play statement is skipped";
}

TEST_F(PlayerStepTest, PropertyStatementsSetAndReadThroughTheSettingsByName) {
  auto set = std::make_shared<tarvine::PlayScriptItem>();
  set->object = "T";
  set->property = "x";
  // An object and a property with an argument make an assignment; the items below that have a
  // variable and no argument make a read.
  set->setArg(Value::array({5}));
  auto style = std::make_shared<tarvine::PlayScriptItem>();
  style->object = "T";
  style->property = "mood";
  // Braced, so it is evaluated as script and yields the string calm without its quotes.
  style->setArg(Value::array({"{'calm'}"}));
  auto read = std::make_shared<tarvine::PlayScriptItem>();
  read->variable = "px";
  read->object = "T";
  read->property = "x";
  auto none = std::make_shared<tarvine::PlayScriptItem>();
  none->variable = "py";
  none->object = "T";
  none->property = "nothing";
  // film() writes the items out as text and buildFilm parses that text again, so these statements
  // also pass through the writer and the parser.
  buildFilm(film({step(0), set, style, read, none}));
  auto t = probe();
  player->gotoAndPlay(0);
  EXPECT_DOUBLE_EQ(t->x(), 5);
  // A name such as mood is accepted too; its value is read back through the sprite's constraint
  // values.
  EXPECT_EQ(t->getConstraintValue("mood").toString(), "calm");
  EXPECT_EQ(player->context().get("px").toNumber(), 5);
  // Reading an unknown property gives undefined and neither stops the runner nor yields 0 or null.
  EXPECT_EQ(player->context().get("py").kind(), Value::Kind::Undefined);
}

TEST_F(PlayerStepTest, StatementSoundsGiveWayToTheVoiceOverAndToSilence) {
  buildFilm(film({step(0), call("T", "playSound", Value::array({"s1"}))}));
  probe();
  player->gotoAndPlay(0);
  // The count runs on through the whole test, so staying at 1 below means that the later plays
  // added no call.
  EXPECT_EQ(calls_->size(), 1u);
  player->silent(true);
  player->gotoAndPlay(0);
  EXPECT_EQ(calls_->size(), 1u) << "skipped while silent";
  // Silence is lifted first, so that the voice-over track is the sole reason for the next skip.
  player->silent(false);
  player->updateAudio(std::string("A00000000000000000009"));
  player->gotoAndPlay(0);
  EXPECT_EQ(calls_->size(), 1u) << "skipped with a voice-over track";
}

TEST_F(PlayerStepTest, TheSoundListTimesStatementSoundsByTheirStepsOrGivesTheVoiceOver) {
  auto bytes = platform::ByteArray::create();
  {
    std::FILE* f = std::fopen((samplegen::materialRoot() + "/" + samplegen::musicPath(samplegen::MUSIC_ID)).c_str(), "rb");
    ASSERT_TRUE(f);
    std::vector<uint8_t> data;
    // An int and not a byte, since EOF must stay distinct from a data byte of 0xFF.
    int c;
    while ((c = std::fgetc(f)) != EOF) data.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    bytes = std::make_shared<platform::ByteArray>(data);
  }
  buildFilm(film({step(0), call("T", "playSound", Value::array({"s1"})), call("T", "playSound", Value::array({"nope"})),
                  step(3), call("T", "playSound", Value::array({"s2"}))}));
  // The statement names the sound "s1" while the stored asset is called "s1_0600.mp3". Nothing is
  // stored for "nope", so that statement gives no entry and the list below has two entries, not
  // three.
  player->assetManager()->addSoundByteArray("s1_0600.mp3", bytes);
  player->assetManager()->addSoundByteArray("s2_0600.mp3", bytes);
  Value list = player->loadSoundList();
  ASSERT_EQ(list.length(), 2u);
  const double L = samplegen::MUSIC_SECONDS;
  EXPECT_EQ(list.at(0).get("alias").toString(), "T");
  EXPECT_DOUBLE_EQ(list.at(0).get("start").toNumber(), 0);
  // The end is cut to the fire time of step 1, while soundLength still reports the clip's full
  // length.
  EXPECT_DOUBLE_EQ(list.at(0).get("end").toNumber(), 3) << "a clip ends with its step";
  EXPECT_NEAR(list.at(0).get("soundLength").toNumber(), L, 0.05);
  EXPECT_DOUBLE_EQ(list.at(1).get("start").toNumber(), 3);
  // The last step has no successor to cut the clip, so it runs its full length: start 3 plus L.
  EXPECT_NEAR(list.at(1).get("end").toNumber(), 3 + L, 0.05);

  player->assetManager()->addSoundByteArray("A00000000000000000009_0600.mp3", bytes);
  // With a voice-over track set, a single entry replaces the statement sounds. It starts at 0,
  // runs for the length of the track and carries no soundLength.
  player->updateAudio(std::string("A00000000000000000009"));
  player->gotoAndStop(0);
  list = player->loadSoundList();
  ASSERT_EQ(list.length(), 1u);
  EXPECT_EQ(list.at(0).get("alias").toString(), "S1");
  EXPECT_DOUBLE_EQ(list.at(0).get("start").toNumber(), 0);
  EXPECT_NEAR(list.at(0).get("end").toNumber(), L, 0.05);
  EXPECT_EQ(list.at(0).get("soundLength").kind(), Value::Kind::Undefined);
}

TEST_F(PlayerStepTest, SelectionMarksOneSpriteAndTimesAreFormatted) {
  buildFilm(film({step(0)}));
  auto a = tarvine::MxBasic::create<tarvine::MxSprite>();
  auto b = tarvine::MxBasic::create<tarvine::MxSprite>();
  player->setSelected(a);
  EXPECT_TRUE(a->display()->filter());
  // Selecting another sprite takes the filter off the one selected before; selecting null takes it
  // off without a successor.
  player->setSelected(b);
  EXPECT_FALSE(a->display()->filter());
  auto glow = std::dynamic_pointer_cast<platform::GlowFilter>(b->display()->filter());
  ASSERT_TRUE(glow);
  EXPECT_EQ(glow->color(), 0xFF0000u);
  player->setSelected(nullptr);
  EXPECT_FALSE(b->display()->filter());
  EXPECT_EQ(player->selected(), nullptr);

  // Fractions are cut off and not rounded: 65.97 s reads as 1 minute 5 seconds.
  player->setCurrentTime(65.97);
  EXPECT_EQ(player->formatCurrentTime(), "01:05");
  // Hours are not shown and minutes wrap at 60, so 3600 s reads as 00:00.
  player->setCurrentTime(3600);
  EXPECT_EQ(player->formatCurrentTime(), "00:00");
}

TEST_F(PlayerStepTest, StoppingSoundStopsTheVoiceOverAndMusicAlsoWithoutAScene) {
  buildFilm(film({step(0)}));
  player->updateBgMusic(std::string(samplegen::MUSIC_ID));
  // Building a film enters no step, so no scene exists yet; this guards the condition the test is
  // about.
  ASSERT_EQ(player->scene(), nullptr);
  player->audioPlayer()->playBgMusic("", 0, true);
  // The music channel does not have to exist when playBgMusic returns, so the clock is advanced
  // until it does, for at most 5000 ms.
  ASSERT_TRUE(advanceUntil([&] { return player->audioPlayer()->bgMusicChannel() != nullptr; }, 5000));
  player->stopSound();
  EXPECT_FALSE(player->audioPlayer()->bgMusicChannel());
}

// ---------------------------------------------------------------- downloaded script text

TEST_F(PlayerStepTest, TheFilmsOwnFunctionsRunInItsScopeAndSeeNothingOfTheHost) {
  // typeof gives "undefined" for a name that was not declared, where using the name itself would
  // throw and the statement would record nothing. The function twice comes from the script section
  // passed to film() as its second argument.
  buildFilm(film({step(0), call("T", "mark", Value::array({"{twice(4)}"})),
                  call("T", "mark", Value::array({"{typeof Camera.moveTo}"})),
                  call("T", "mark", Value::array({"{typeof Duktape}"})), call("T", "mark", Value::array({"{typeof require}"})),
                  call("T", "mark", Value::array({"{typeof print}"}))},
                 "function twice(v) { return v * 2; }\n"));
  probe();
  player->gotoAndPlay(0);
  EXPECT_EQ(*calls_, (std::vector<std::string>{"mark[8]", "mark[\"function\"]", "mark[\"undefined\"]",
                                               "mark[\"undefined\"]", "mark[\"undefined\"]"}));
}

TEST_F(PlayerStepTest, HostileScriptTextIsRefusedAndLoggedAndThePlayGoesOn) {
  const char* hostile[] = {
      "{eval('for (;;);')}",                                  // endless loop
      "{eval('var s = \"x\"; for (;;) s = s + s;')}",          // huge string
      "{process.exit(1)}",                                                // host names
      "{require('fs').readFileSync('/etc/passwd')}",
      "{Duktape.act(0)}",
  };
  PlayScriptItemList items{step(0)};
  for (const char* text : hostile) {
    items.push_back(call("T", "mark", Value::array({text})));
    // One marker after each refused statement: a refusal that ended the run would leave the later
    // markers out.
    items.push_back(call("T", "mark", Value::array({"after"})));
  }
  items.push_back(call("Subtitle", "play", Value::array({"还在放"})));
  // Gives step 0 a length of 1 s, so that the film can be seen to move on after the refusals.
  items.push_back(step(1));
  // A script section that never ends and one function that would run after it.
  buildFilm(film(items, "while (true) {}\nfunction never() { return 1; }\n"));
  EXPECT_GE(loggedEvalErrors(), 1u) << "the section is refused with a logged error";
  // Drops the errors logged for the script section, so that the count below covers the statements
  // alone.
  traced.clear();
  probe();
  player->gotoAndPlay(0);
  // Five markers and nothing else: a statement whose argument is refused is not called at all, not
  // even with an undefined argument.
  EXPECT_EQ(*calls_, std::vector<std::string>(5, "mark[\"after\"]")) << "each hostile statement alone is refused";
  EXPECT_EQ(loggedEvalErrors(), 5u);
  EXPECT_EQ(player->subtitle()->text(), "还在放");
  EXPECT_EQ(stepsEntered(), std::vector<std::string>{"0"});
  frames(1100);
  EXPECT_EQ(stepsEntered(), (std::vector<std::string>{"0", "1"})) << "the film plays on";
  // The engine's own heap was not touched by the film.
  EXPECT_EQ(player->context().get("never").kind(), Value::Kind::Undefined);
}

}  // namespace

namespace {

TEST_F(PlayerStepTest, AFilmThatDrivesItsOwnPlayerCannotRecurseWithoutEndOrPullTheGroundAway) {
  // Step 0 enters itself again from a statement, without end.
  buildFilm(film({step(0), call("T", "mark", Value::array({"{Player.gotoAndPlay(0)}"})),
                  call("Subtitle", "play", Value::array({"下一句"})), step(1)}));
  probe();
  player->gotoAndPlay(0);
  bool refused = false;
  // The refusal shows in the log, not as a return value. The nested calls are cut off at a fixed
  // depth, and the outer play stays alive.
  for (const auto& l : traced) refused = refused || l.find("nested deeper than 4") != std::string::npos;
  EXPECT_TRUE(refused);
  EXPECT_TRUE(player->isPlaying());
  frames(1100);
  EXPECT_EQ(player->currentStep(), 1) << "the film plays on";

  // A statement disposes the player in the middle of a step.
  traced.clear();
  // Ends the running play before the next film is built. Showing a step does not run its
  // statements, so the self-entering one is not triggered again.
  player->gotoAndStop(0);
  buildFilm(film({step(0), call("T", "mark", Value::array({"{Player.dispose()}"})),
                  call("Subtitle", "play", Value::array({"x"})), step(1)}));
  probe();
  player->gotoAndPlay(0);
  // Frames still run after the disposal, which has to leave play stopped and the film root gone.
  // TearDown then calls dispose a second time on the same player.
  frames(1100);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->movie(), nullptr);
}

TEST_F(PlayerStepTest, TheStepEngineNamesWhereItIs) {
  using Phase = tarvine::StepEngineState::Phase;
  // Step 0 has a length of 2 s but a camera move of 1 s, so the move ends it; step 1 starts
  // nothing and takes its full 2 s.
  buildFilm(film({step(0), call("Camera", "moveTo", Value::array({0.1, 0, 0, 1}), 0), step(2), step(2)}));
  EXPECT_EQ(player->stepState().phase(), Phase::Stopped);
  player->gotoAndPlay();
  EXPECT_EQ(player->stepState().phase(), Phase::WaitingStepEnd) << "the step's statements have run";
  player->pause();
  EXPECT_EQ(player->stepState().phase(), Phase::Paused);
  frames(300);
  EXPECT_EQ(player->stepState().phase(), Phase::Paused);
  player->resume();
  EXPECT_EQ(player->stepState().phase(), Phase::WaitingStepEnd);
  // Resuming restarted step 0 and with it the 1 s move, so the 1.2 s are counted from the resume.
  frames(1200);
  EXPECT_EQ(player->currentStep(), 1);
  frames(2100);
  EXPECT_EQ(player->currentStep(), 2);
  // Ended is kept apart from Stopped, which stands for a film not yet played or halted by a call
  // such as gotoAndStop.
  EXPECT_EQ(player->stepState().phase(), Phase::Ended) << "the last step ended play by itself";
  player->gotoAndStop(0);
  EXPECT_EQ(player->stepState().phase(), Phase::Stopped);
  player->pause();
  player->gotoAndStop(1);
  EXPECT_EQ(player->stepState().phase(), Phase::Stopped) << "showing a step unfreezes";
}

// A recorder's frames and the clock's frames are one path: the same frames
// move film time and enter steps at the same moments; only the frame in
// which play ends differs, as a recorded frame always moves film time.
TEST_F(PlayerStepTest, PlayedAndRecordedFramesMoveTheFilmAlike) {
  // Both steps last 1 s, but their moves end them after 0.5 s. The fire times are 0, 1 and 2.
  buildFilm(film({step(0), call("Camera", "moveTo", Value::array({0.1, 0, 0, 0.5}), 0), step(1),
                  call("Camera", "moveTo", Value::array({0, 0, 0, 0.5}), 0), step(1)}));
  // Plays the film once with the given way of advancing a frame, and returns the step and the film
  // time after each frame, including the frame in which play ends.
  auto run = [this](auto frame) {
    std::vector<std::pair<int, double>> seen;
    player->gotoAndPlay();
    // The bound turns a film that does not end into a failed check below instead of an endless
    // loop.
    for (int i = 0; i < 96 && player->isPlaying(); ++i) {
      frame();
      seen.emplace_back(player->currentStep(), player->currentTime());
    }
    EXPECT_FALSE(player->isPlaying());
    return seen;
  };
  const double tick = tarvine::FilmFrameRate::kTickSeconds;
  auto played = run([&] { player->renderAll(tick); });
  auto recorded = run([&] { EXPECT_TRUE(player->renderManual(tick)); });
  ASSERT_FALSE(played.empty());
  // Equal, non-empty lists are required before back() and pop_back() are used on both.
  ASSERT_EQ(recorded.size(), played.size());
  EXPECT_EQ(played.back().first, 2);
  EXPECT_DOUBLE_EQ(played.back().second, 2) << "film time is the last step's fire time when play ends";
  EXPECT_DOUBLE_EQ(recorded.back().second, 2 + tick);
  // The closing frames differ by one tick, (2, 2) against (2, 2 + tick), as checked above. Without
  // them the two runs have to be equal, down to the exact doubles.
  played.pop_back();
  recorded.pop_back();
  EXPECT_EQ(recorded, played);
}

}  // namespace

namespace {

// When a step ends, by the order of its events: an action that ended while
// the statements ran ends it once they have run, unless something still
// plays; a step that started nothing waits for its length.
TEST_F(PlayerStepTest, AnActionThatEndsWhileTheStatementsRunEndsTheStepOnceTheyHaveRun) {
  using Phase = tarvine::StepEngineState::Phase;
  // Weak, because the function ends up in a sprite in the player's own scope; a strong pointer
  // there would keep the player alive through itself.
  std::weak_ptr<tarvine::Player> weakPlayer = player;
  auto endNow = [weakPlayer](const ValueList&) {
    // Sends the completion event from inside a statement, while the step's statements are still
    // being run.
    if (auto p = weakPlayer.lock()) p->dispatchEventWith(tarvine::EventType::TYPE_ANIM_COMPLETE, false, Value());
    return Value();
  };
  // One film per case. The "at once" values are read right after gotoAndPlay, before any frame;
  // the last one after 1.2 s.
  struct Case {
    const char* what;
    PlayScriptItemList statements;  // of step 0 (length 5)
    int stepAtOnce;
    Phase phaseAtOnce;
    int stepAfterASecond;
  };
  // In the first case step 1 is entered at once and is still there later, as it has 5 s and
  // nothing to end it. In the second, step 0 waits for its 5 s. In the third, the 1 s camera move
  // holds step 0 after the early event, and the end of the move then leads to step 1.
  const Case cases[] = {
      {"ended, nothing plays", {call("T", "end", Value::array())}, 1, Phase::WaitingStepEnd, 1},
      {"nothing started", {call("T", "mark", Value::array())}, 0, Phase::WaitingStepEnd, 0},
      {"ended while a move plays",
       {call("Camera", "moveTo", Value::array({0.1, 0, 0, 1}), 0), call("T", "end", Value::array())},
       0,
       Phase::WaitingStepEnd,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayScriptItemList items{step(0)};
    items.insert(items.end(), c.statements.begin(), c.statements.end());
    items.push_back(step(5));
    items.push_back(step(5));
    buildFilm(film(items));
    auto t = probe();
    // Registered per case, as each film gets a fresh T without an "end" method.
    t->registerInterface("end", Value::function(endNow), "register.play");
    player->gotoAndPlay(0);
    EXPECT_EQ(player->currentStep(), c.stepAtOnce);
    EXPECT_EQ(player->stepState().phase(), c.phaseAtOnce);
    frames(1200);
    EXPECT_EQ(player->currentStep(), c.stepAfterASecond);
    player->gotoAndStop(0);
  }
}

// A listener told of a step over may stop or pause play: the next step is
// then not entered, and the play-stop listeners hear of it once.
TEST_F(PlayerStepTest, AStepOverListenerThatStopsPlayKeepsTheNextStepFromRunning) {
  using Phase = tarvine::StepEngineState::Phase;
  struct Case {
    const char* what;
    std::function<void(tarvine::Player&)> atStepOver;
    Phase phase;
    std::vector<std::string> entered;  // after the step over
  };
  // Pausing and stopping enter no step. gotoAndStop(0) shows step 0 again, which sends one more
  // step-selected notice.
  const Case cases[] = {
      {"pause", [](tarvine::Player& p) { p.pause(); }, Phase::Paused, {}},
      {"doStop", [](tarvine::Player& p) { p.doStop(); }, Phase::Stopped, {}},
      {"gotoAndStop shows the step it names", [](tarvine::Player& p) { p.gotoAndStop(0); }, Phase::Stopped, {"0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    buildFilm(film({step(0), step(1), step(1)}));
    // The player is used again in the next turn, while stops and the captured case belong to this
    // one. Tying both listeners to owner and releasing it at the end of the turn keeps them from
    // being called later with dead references.
    auto owner = std::make_shared<int>(0);
    int stops = 0;
    player->addPlayStopListener(platform::callable_fn(owner, [&stops](const ValueList&) { ++stops; }));
    player->addStepOverListener(platform::callable_fn(owner, [&](const ValueList&) { c.atStepOver(*player); }));
    player->gotoAndPlay(0);
    // Removes the entry into step 0, so that the trace holds just what follows the step over.
    trace.lines->clear();
    // Step 0 lasts 1 s, so its step-over event falls within these frames.
    frames(1100);
    EXPECT_EQ(player->stepState().phase(), c.phase);
    EXPECT_EQ(player->currentStep(), 0);
    EXPECT_EQ(stepsEntered(), c.entered);
    EXPECT_EQ(stops, 1);
    owner.reset();  // the listeners go with their owner
  }
}

}  // namespace
