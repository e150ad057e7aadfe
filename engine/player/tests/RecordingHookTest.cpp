// The recording hook of the player: handing a film to a recorder, the
// frame-by-frame drive, refusals, and a whole recording of the sample film
// captured with Snapshot the way the application's recorder does it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/player/Movie.h"
#include "engine/player/Player.h"
#include "engine/player/Snapshot.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "engine/player/tests/ScreenplayTestSupport.h"
#include "platform/runtime/JPEGCodec.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/Stage.h"

namespace tarvine {
namespace {

using platform::Value;
namespace sg = samplegen;

// A recorder as the application's works: on every tick of its own clock it
// advances the film by 1/24 s and on every second tick takes a picture; the
// film's end reaches it through the player's play-stop listeners.
class TestRecorder : public IVideoHelper, public std::enable_shared_from_this<TestRecorder> {
 public:
  bool isRecording() const override { return recording; }
  void startRecord(std::shared_ptr<Player> p, ProgressHandler progress, CompleteHandler complete) override {
    ++starts;
    player = p;
    onProgress = std::move(progress);
    onComplete = std::move(complete);
    recording = true;
    p->addPlayStopListener(platform::callable_mp(this, &TestRecorder::onPlayStop));
  }
  void exportRecord() override {
    recording = false;
    if (auto p = player.lock()) p->removePlayStopListener(platform::callable_mp(this, &TestRecorder::onPlayStop));
    if (onComplete) onComplete(pictures.empty() ? "" : "film.mp4");
  }
  void stopRecord() override {
    ++stops;
    if (recording) exportRecord();
  }
  void clear() override { ++clears; }

  // One tick: the film advances a frame; every second tick a picture.
  void tick(double width) {
    auto p = player.lock();
    if (!recording || !p) return;
    ASSERT_TRUE(p->renderManual(1.0 / 24));
    if (++ticks % 2 == 0) {
      auto bytes = Snapshot::displayShotBytes(*p, width);
      ASSERT_TRUE(bytes);
      pictures.push_back(bytes);
      if (onProgress) onProgress(100 * p->currentTime() / p->totalTime());
    }
  }
  void onPlayStop(const platform::ValueList&) {
    ++playStops;
    exportRecord();
  }

  std::weak_ptr<Player> player;
  ProgressHandler onProgress;
  CompleteHandler onComplete;
  bool recording = false;
  int starts = 0, stops = 0, clears = 0, playStops = 0, ticks = 0;
  std::vector<platform::ByteArrayRef> pictures;
};

class RecordingHookTest : public screenplay_test::ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    Snapshot::clear();
    MxCamera::resetInstance();
    ConfigInfo::instance()->focal = 10;
    MxGlobal::initialization();
    player = std::make_shared<Player>();
    player->setWidth(750);
    player->setHeight(422);
    sceneGraph->stage()->addChild(player);
    // Step changes and film-time notices, in order.
    auto log = notices;
    player->addEventListener("notify", platform::makeListener([log](platform::Event& e) {
                               Value data = e.data();
                               std::string type = data.get("type").toString();
                               log->push_back(type == Player::NOTIFY_TYPE_STEP_SELECTED
                                                  ? type + ":" + data.get("index").toString()
                                                  : type);
                             }));
  }
  void TearDown() override {
    if (player) {
      player->dispose();
      if (player->parent()) player->parent()->removeChild(player.get());
    }
    player.reset();
    MxCamera::resetInstance();
    Snapshot::clear();
    ServiceFixture::TearDown();
  }

  void loadSample() {
    player->loadRemote(Text(sg::FILM_ID), Text(url("/material/" + sg::filmPath(sg::FILM_ID))), tokenHeader());
    ASSERT_TRUE(advanceUntil([&] { return player->movie() != nullptr; }, 20000));
    settle(200);  // "load.complete" and the deferred resume
    player->stopToCurrentStep();
    notices->clear();
  }

  int count(const std::string& notice) const {
    int n = 0;
    for (const auto& s : *notices) n += s == notice;
    return n;
  }

  std::shared_ptr<Player> player;
  std::shared_ptr<std::vector<std::string>> notices = std::make_shared<std::vector<std::string>>();
};

TEST_F(RecordingHookTest, StartingRewindsToStepZeroAndHandsThePlayerOver) {
  loadSample();
  ASSERT_DOUBLE_EQ(player->totalTime(), sg::FILM_SECONDS);
  player->gotoAndStop(3);
  ASSERT_GT(player->currentTime(), 0);
  EXPECT_TRUE(player->isPublishAble());

  auto recorder = std::make_shared<TestRecorder>();
  auto progress = std::make_shared<std::vector<double>>();
  auto completed = std::make_shared<std::vector<std::string>>();
  notices->clear();
  player->startRecordVideo(
      recorder, [progress](double percent) { progress->push_back(percent); },
      [completed](const std::string& path) { completed->push_back(path); });
  EXPECT_EQ(recorder->starts, 1);
  EXPECT_EQ(recorder->player.lock(), player);
  EXPECT_TRUE(recorder->onProgress && recorder->onComplete);
  EXPECT_EQ(player->videoHelper(), recorder);
  EXPECT_EQ(player->currentStep(), 0);
  EXPECT_DOUBLE_EQ(player->currentTime(), 0);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(count("notify.step.selected:0"), 1);
  // isPublishing is what the recorder answers.
  EXPECT_TRUE(player->isPublishing());
  EXPECT_FALSE(player->isPublishAble());
  recorder->recording = false;
  EXPECT_FALSE(player->isPublishing());
  recorder->recording = true;

  // A second start while recording is refused at once, and nothing else changes.
  auto other = std::make_shared<TestRecorder>();
  player->startRecordVideo(other, nullptr, [completed](const std::string& path) { completed->push_back(path); });
  EXPECT_EQ(*completed, std::vector<std::string>{""});
  EXPECT_EQ(other->starts, 0);
  EXPECT_EQ(player->videoHelper(), recorder);

  player->stopRecordVideo();
  EXPECT_EQ(recorder->stops, 1);
  EXPECT_FALSE(player->isPublishing());
  EXPECT_EQ(*completed, (std::vector<std::string>{"", ""}));  // no picture was taken
  // Clearing the player drops the recorder after telling it.
  player->clear();
  EXPECT_EQ(recorder->clears, 1);
  EXPECT_EQ(player->videoHelper(), nullptr);
}

TEST_F(RecordingHookTest, FilmTimeMovesOnlyWithTheRecordersSteps) {
  loadSample();
  auto recorder = std::make_shared<TestRecorder>();
  player->startRecordVideo(recorder, nullptr, nullptr);
  notices->clear();
  // The display's frames do not move film time while recording.
  for (int i = 0; i < 30; ++i) platform::RunLoop::main().advance(1000.0 / 60);
  EXPECT_DOUBLE_EQ(player->currentTime(), 0);
  EXPECT_EQ(count(Player::NOTIFY_TYPE_PLAY_RUNNING), 0);
  // 24 steps of 1/24 s: one second, 24 notices.
  for (int i = 0; i < 24; ++i) EXPECT_TRUE(player->renderManual(1.0 / 24));
  EXPECT_NEAR(player->currentTime(), 1.0, 1e-12);
  EXPECT_EQ(count(Player::NOTIFY_TYPE_PLAY_RUNNING), 24);
  // Any other step works the same way.
  for (int i = 0; i < 10; ++i) player->renderManual(0.05);
  EXPECT_NEAR(player->currentTime(), 1.5, 1e-12);
}

TEST_F(RecordingHookTest, RefusedWithoutAFilm) {
  // Nothing loaded: length 0.
  EXPECT_FALSE(player->isPublishAble());
  auto recorder = std::make_shared<TestRecorder>();
  auto completed = std::make_shared<std::vector<std::string>>();
  player->startRecordVideo(recorder, nullptr, [completed](const std::string& path) { completed->push_back(path); });
  EXPECT_EQ(*completed, std::vector<std::string>{""});
  EXPECT_EQ(recorder->starts, 0);
  EXPECT_EQ(player->videoHelper(), nullptr);
  player->stopRecordVideo();  // no recorder attached: nothing
  EXPECT_EQ(recorder->stops, 0);
  // No film root: renderManual reports false and changes nothing.
  EXPECT_FALSE(player->renderManual(1.0 / 24));
  EXPECT_DOUBLE_EQ(player->currentTime(), 0);
  EXPECT_TRUE(notices->empty());
}

TEST_F(RecordingHookTest, TheSampleFilmRecordsToItsEnd) {
  loadSample();
  auto recorder = std::make_shared<TestRecorder>();
  auto progress = std::make_shared<std::vector<double>>();
  auto completed = std::make_shared<std::vector<std::string>>();
  player->startRecordVideo(
      recorder, [progress](double percent) { progress->push_back(percent); },
      [completed](const std::string& path) { completed->push_back(path); });
  platform::BitmapDataRef atFiveSeconds, fullAtFiveSeconds, screenAtFiveSeconds;
  // The recorder's clock: a tick every 1000/24 ms of run-loop time.
  const int limit = static_cast<int>(sg::FILM_SECONDS * 24 * 2);
  while (recorder->isRecording() && recorder->ticks < limit) {
    platform::RunLoop::main().advance(1000.0 / 24);
    recorder->tick(160);
    if (recorder->ticks == 120) {
      // The picture the recorder takes (640 wide), and one at the film's own
      // size beside what the screen shows over the film's frame.
      auto shot = Snapshot::displayShot(player->movie(), player->x(), player->y(), 640);
      ASSERT_TRUE(shot);
      atFiveSeconds = shot->clone();
      platform::Rectangle frame = player->movie()->display()->getBounds(sceneGraph->stage().get());
      auto full = Snapshot::displayShot(player->movie(), player->x(), player->y(), std::floor(frame.width));
      ASSERT_TRUE(full);
      fullAtFiveSeconds = full->clone();
      auto screen = sceneGraph->stage()->drawToBitmapData(nullptr, false);
      screenAtFiveSeconds = platform::BitmapData::create(full->width(), full->height(), false);
      screenAtFiveSeconds->copyPixels(*screen, platform::Rectangle(std::floor(frame.x), std::floor(frame.y),
                                                                   full->width(), full->height()),
                                      platform::Point(0, 0));
    }
  }
  // The film ended by itself: one play stop, one completion.
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_EQ(recorder->playStops, 1);
  EXPECT_EQ(*completed, std::vector<std::string>{"film.mp4"});
  EXPECT_FALSE(player->isPlaying());
  // Every step was entered once, in order, and film time ran to the film's length.
  std::vector<std::string> steps;
  for (const auto& n : *notices)
    if (n.rfind("notify.step.selected", 0) == 0) steps.push_back(n);
  std::vector<std::string> expected;
  for (int i = 0; i < sg::FILM_STEPS; ++i) expected.push_back("notify.step.selected:" + std::to_string(i));
  EXPECT_EQ(steps, expected);
  // The film ends where its closing step starts: film time ran the film's
  // whole stated length (to within one frame), and the recording lasted as
  // long as the film time.
  EXPECT_DOUBLE_EQ(player->calcStepFireTime(sg::FILM_STEPS - 1), sg::FILM_SECONDS);
  EXPECT_NEAR(player->currentTime(), sg::FILM_SECONDS, 1.0 / 24 + 1e-9);
  EXPECT_NEAR(player->currentTime(), recorder->ticks / 24.0, 1.0 / 24 + 1e-9);
  EXPECT_EQ(static_cast<int>(recorder->pictures.size()), recorder->ticks / 2);
  EXPECT_EQ(count(Player::NOTIFY_TYPE_PLAY_RUNNING), recorder->ticks);
  ASSERT_EQ(progress->size(), recorder->pictures.size());
  EXPECT_TRUE(std::is_sorted(progress->begin(), progress->end()));
  EXPECT_NEAR(progress->back(), 100 * player->currentTime() / sg::FILM_SECONDS, 1e-9);
  EXPECT_NEAR(progress->back(), 100, 100.0 * 2 / 24 / sg::FILM_SECONDS + 1e-9);
  // Every picture is a JPEG of the film's frame at the width asked.
  auto first = platform::JPEGCodec::decode(*recorder->pictures.front());
  EXPECT_EQ(first->width(), 160);
  EXPECT_EQ(first->height(), 89);

  // The frame at five seconds: the recorder's size, and at the film's own
  // size what the screen showed.
  ASSERT_TRUE(atFiveSeconds);
  EXPECT_EQ(atFiveSeconds->width(), 640);
  EXPECT_EQ(atFiveSeconds->height(), 359);
  ASSERT_TRUE(fullAtFiveSeconds && screenAtFiveSeconds);
  std::string why;
  EXPECT_TRUE(platform::imagesMatch(*fullAtFiveSeconds, *screenAtFiveSeconds, 24, 0.01, &why)) << why;

  // After the end the drive still runs the phases and moves film time.
  double t = player->currentTime();
  EXPECT_TRUE(player->renderManual(1.0 / 24));
  EXPECT_NEAR(player->currentTime(), t + 1.0 / 24, 1e-12);
}

// Frames Snapshot takes while the sample film is recorded: one in each step
// that lasts (the closing one ends as it starts, with its finality), with the
// cast drawn (not only the scene colour and the subtitle), each
// matching its reference picture. References are written only when missing
// and ANIMORA_UPDATE_REFERENCES is set.
TEST_F(RecordingHookTest, SnapshotsOfTheSampleFilmMatchTheReferencePictures) {
  loadSample();
  auto recorder = std::make_shared<TestRecorder>();
  player->startRecordVideo(recorder, nullptr, nullptr);
  // Ticks of 1/24 s: 1.5 s, 5 s, 8 s, 11 s and 15 s of film time.
  const std::vector<int> at = {36, 120, 192, 264, 360};
  std::vector<platform::BitmapDataRef> shots;
  while (recorder->isRecording() && shots.size() < at.size()) {
    platform::RunLoop::main().advance(1000.0 / 24);
    recorder->tick(160);
    if (recorder->ticks == at[shots.size()]) {
      auto shot = Snapshot::displayShot(player->movie(), player->x(), player->y(), 640);
      ASSERT_TRUE(shot);
      shots.push_back(shot->clone());
    }
  }
  ASSERT_EQ(shots.size(), at.size()) << "recording ended at tick " << recorder->ticks;
  for (size_t i = 0; i < shots.size(); ++i) {
    const auto& shot = *shots[i];
    SCOPED_TRACE("picture at tick " + std::to_string(at[i]));
    EXPECT_EQ(shot.width(), 640);
    EXPECT_EQ(shot.height(), 359);
    // The cast stands in the frame: above the subtitle band, a good share of
    // the pixels is not the sky blue of the scene.
    int cast = 0, total = 0;
    for (int y = 0; y < shot.height() * 3 / 4; y += 2)
      for (int x = 0; x < shot.width(); x += 2, ++total) {
        uint32_t c = shot.getPixel32(x, y);
        int dr = std::abs(static_cast<int>((c >> 16) & 0xFF) - 0x87), dg = std::abs(static_cast<int>((c >> 8) & 0xFF) - 0xCE),
            db = std::abs(static_cast<int>(c & 0xFF) - 0xEB);
        if (std::max({dr, dg, db}) > 40) ++cast;
      }
    EXPECT_GT(cast, total / 50) << "only the scene colour: the characters are not drawn";
    std::string name = "sample-film-" + std::to_string(i) + ".png";
    std::string why;
    EXPECT_TRUE(platform::matchesReference(shot, std::string(ANIMORA_SOURCE_DIR) + "/engine/player/tests/reference/" + name,
                                           std::string(ANIMORA_TEST_OUTPUT_DIR) + "/" + name, 24, 0.01, &why))
        << why;
  }
  player->stopRecordVideo();
}

}  // namespace
}  // namespace tarvine
