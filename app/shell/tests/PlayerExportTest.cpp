// Exporting the sample film through the player: the film loaded from the
// loopback stand-in, handed to the exporter by Player::startRecordVideo, and
// the MP4 read back: its streams, its length (intro + film + outro), the
// voice-over heard where the film puts it over the music, and its pictures
// against the player's own snapshots taken while it was recorded.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>

#include "ExportStage.h"
#include "app/shell/PlayerFilm.h"
#include "app/shell/VideoHelper.h"
#include "app/shell/VideoProbe.h"
#include "engine/assets/NetworkManager.h"
#include "engine/assets/StorageManager.h"
#include "engine/player/Player.h"
#include "engine/player/Snapshot.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "platform/runtime/HttpClient.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/runtime/SharedObject.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Stage.h"
#include "tools/samplegen/SampleMaterials.h"
#include "tools/server/FilmService.h"
#include "tools/server/LoopbackServer.h"
#include "platform/runtime/tests/AdvanceUntil.h"

namespace {

namespace fs = std::filesystem;
namespace sg = samplegen;
using kestrova::app::FFmpeg;
using kestrova::app::PathUtils;
using kestrova::app::VideoHelper;
using kestrova::app::VideoProbe;

constexpr const char* kToken = "token-export";

class PlayerExportTest : public apptest::ExportStage {
 protected:
  void SetUp() override {
    ExportStage::SetUp();
    platform::SharedObject::setStorageDirectory((data / "store").string());
    tarvine::StorageManager::instance().setEnabled(true);
    server.serveDirectory("/material", sg::materialRoot());
    service = std::make_unique<tools::FilmService>(server);
    service->setToken(kToken);
    server.start();
    auto nativeStage = std::make_shared<platform::classic::Stage>(750, 1334);
    sceneGraph = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, 0, 750, 1334));
    sceneGraph->makeCurrent();
    auto config = tarvine::ConfigInfo::instance();
    config->loadMaterialUrl = server.baseUrl() + "/material";
    config->imagePixel = sg::IMAGE_PIXEL;
    config->focal = 10;
    tarvine::Snapshot::clear();
    tarvine::MxCamera::resetInstance();
    tarvine::MxGlobal::initialization();
    player = std::make_shared<tarvine::Player>();
    player->setWidth(750);
    player->setHeight(422);
    sceneGraph->stage()->addChild(player);
  }
  void TearDown() override {
    VideoHelper::instance()->stopRecord();
    VideoHelper::instance()->clear();
    if (player) {
      player->dispose();
      if (player->parent()) player->parent()->removeChild(player.get());
    }
    player.reset();
    tarvine::MxCamera::resetInstance();
    tarvine::Snapshot::clear();
    tarvine::NetworkManager::instance().cancel();
    server.stop();
    sceneGraph.reset();
    tarvine::StorageManager::instance().setEnabled(false);
    ExportStage::TearDown();
  }

  // Moves the clock in 10 ms steps, serving the stand-in's replies, until
  // pred holds (a minute of real time ends a hang).
  static bool advanceUntil(const std::function<bool()>& pred, int maxMs = 20000) {
    return platform::test::advanceUntil(pred, maxMs);
  }

  void loadSample() {
    player->loadRemote(tarvine::Text(sg::FILM_ID),
                       tarvine::Text(server.baseUrl() + "/material/" + sg::filmPath(sg::FILM_ID)),
                       platform::Value::map({{"X-TOKEN-ID", platform::Value(kToken)}}));
    ASSERT_TRUE(advanceUntil([&] { return player->movie() != nullptr; }));
    for (int i = 0; i < 20; ++i) advance(10);  // "load.complete" and the deferred resume
    player->stopToCurrentStep();
  }

  // One second of mono 16-bit sound from the MP4 at `from`, as samples.
  std::vector<double> soundAt(const std::string& mp4, double from, double seconds) {
    const std::string wav = work("sound" + std::to_string(static_cast<int>(from * 100)) + ".wav");
    EXPECT_EQ(FFmpeg::run({"-y", "-i", mp4, "-ss", platform::Value::numberToString(from), "-t",
                           platform::Value::numberToString(seconds), "-vn", "-ac", "1", "-ar", "44100", "-acodec",
                           "pcm_s16le", wav}),
              0);
    auto bytes = readFile(wav);
    const auto& v = bytes->vector();
    size_t at = 12;
    while (at + 8 <= v.size() && std::memcmp(&v[at], "data", 4) != 0)
      at += 8 + (v[at + 4] | v[at + 5] << 8 | v[at + 6] << 16 | v[at + 7] << 24);
    std::vector<double> samples;
    for (at += 8; at + 1 < v.size(); at += 2) samples.push_back(static_cast<int16_t>(v[at] | v[at + 1] << 8) / 32768.0);
    return samples;
  }
  // The amplitude of one frequency in the samples (Goertzel).
  static double toneLevel(const std::vector<double>& samples, double frequency) {
    if (samples.empty()) return 0;
    const double w = 2 * std::numbers::pi * frequency / 44100, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (double x : samples) {
      const double s = x + c * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / static_cast<double>(samples.size());
  }

  // The MP4's picture at `time`, 640 x 360.
  platform::BitmapDataRef pictureAt(const std::string& mp4, double time) {
    const std::string png = work("picture" + std::to_string(static_cast<int>(time * 1000)) + ".png");
    EXPECT_EQ(FFmpeg::run({"-y", "-i", mp4, "-ss", platform::Value::numberToString(time), "-frames:v", "1", png}),
              0);
    auto bytes = readFile(png);
    return platform::PNGCodec::decode(bytes->data(), bytes->length());
  }
  // Largest difference of mean colour over 40 x 40 blocks (the video is the
  // snapshot H.264-encoded and stretched by a row).
  static int blockDifference(const platform::BitmapData& a, const platform::BitmapData& b) {
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    int worst = 0;
    for (int by = 0; by + 40 <= h; by += 40)
      for (int bx = 0; bx + 40 <= w; bx += 40)
        for (int shift : {16, 8, 0}) {
          double sa = 0, sb = 0;
          for (int y = by; y < by + 40; ++y)
            for (int x = bx; x < bx + 40; ++x) {
              sa += a.getPixel(x, y) >> shift & 0xFF;
              sb += b.getPixel(x, y) >> shift & 0xFF;
            }
          worst = std::max(worst, static_cast<int>(std::lround(std::abs(sa - sb) / 1600)));
        }
    return worst;
  }

  tools::LoopbackServer server;
  std::unique_ptr<tools::FilmService> service;
  std::shared_ptr<platform::SceneGraph> sceneGraph;
  std::shared_ptr<tarvine::Player> player;
};

TEST_F(PlayerExportTest, TheSampleFilmExportsThroughThePlayer) {
  loadSample();
  ASSERT_GT(player->totalTime(), 0);
  bool completed = false;
  std::string path;
  std::vector<double> progress;
  player->startRecordVideo(
      VideoHelper::instance(), [&](double p) { progress.push_back(p); },
      [&](const std::string& p) {
        completed = true;
        path = p;
      });
  ASSERT_TRUE(VideoHelper::instance()->isRecording());
  EXPECT_TRUE(player->isPublishing());
  // The player's own pictures at a few film times, taken on capture ticks
  // (every second tick of 1/24 s), as the exporter captured them.
  std::map<double, platform::BitmapDataRef> snapshots;
  const double times[] = {2, 5, 10, 15};
  double recorded = -1;  // the film time recorded: where the film stood when the recording ended
  for (int i = 0; !completed && i < 200000; ++i) {
    frame();
    if (recorded < 0 && !VideoHelper::instance()->isRecording()) recorded = player->currentTime();
    for (double t : times)
      if (!snapshots.count(t) && VideoHelper::instance()->isRecording() &&
          std::abs(player->currentTime() - t) < 1e-6) {
        auto shot = tarvine::Snapshot::displayShot(player->movie(), player->x(), player->y(), 640);
        ASSERT_TRUE(shot);
        snapshots[t] = shot->clone();
      }
  }
  ASSERT_TRUE(completed);
  ASSERT_FALSE(path.empty()) << "the export failed: " << [&] {
    std::string found;
    for (const std::string& line : traces)
      if (line.find("export failed") != std::string::npos) found += line;
    return found;
  }();
  EXPECT_FALSE(player->isPublishing());
  // The film ran through its last step; progress went up with it.
  EXPECT_GE(recorded, player->calcStepFireTime(sg::FILM_STEPS - 1));
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_NEAR(progress.back(), std::round(100 * recorded / player->totalTime()), 1);
  // The whole film is recorded: to its stated length, with progress at 100 %.
  EXPECT_NEAR(recorded, player->totalTime(), 1.0 / 12 + 1e-9);
  EXPECT_EQ(progress.back(), 100);

  const VideoProbe::Info info = VideoProbe::probe(path);
  expectExportFormat(info);
  const double intro = VideoProbe::probe(PathUtils::videoRuninInputTs().string()).duration;
  const double outro = VideoProbe::probe(PathUtils::videoRunoutInputTs().string()).duration;
  ASSERT_GT(intro, 0);
  ASSERT_GT(outro, 0);
  EXPECT_NEAR(info.duration, intro + recorded + outro, 0.3);

  // The voice-over (660 Hz, the film's first second) over the music (440 Hz,
  // the whole film): heard in the film's first second and nowhere later.
  const auto voice = soundAt(path, intro + 0.2, 0.6);
  const auto later = soundAt(path, intro + 4.2, 0.6);
  EXPECT_GT(toneLevel(voice, 660), 0.02);
  EXPECT_LT(toneLevel(later, 660), 0.004);
  EXPECT_GT(toneLevel(later, 440), 0.01);  // the music goes on
  EXPECT_GT(toneLevel(voice, 660), 2 * toneLevel(voice, 440));  // the voice over the music

  // The pictures are the player's: each snapshot against the video's frame
  // at that film time, and against the frames of the other times.
  ASSERT_EQ(snapshots.size(), std::size(times));
  std::map<double, platform::BitmapDataRef> frames;
  for (double t : times) {
    // Frame n holds film time (n + 1) / 12 and starts at n / 12 after the
    // intro: the one for t starts at t - 1/12. Seeking gives the first frame
    // starting at or after the time asked, so ask half a frame before.
    frames[t] = pictureAt(path, intro + t - 1.0 / 12 - 1.0 / 24);
    ASSERT_TRUE(frames[t]);
    EXPECT_EQ(frames[t]->width(), 640);
    EXPECT_EQ(frames[t]->height(), 360);
  }
  for (double t : times) {
    SCOPED_TRACE(t);
    // H.264 at 300 kb/s and a row of stretch: within 20 of 255
    // on 40-pixel block means (a neighbouring frame of moving characters is
    // about as close; another second of the film is far).
    EXPECT_LE(blockDifference(*snapshots[t], *frames[t]), 20);
    for (double other : times) {
      if (other != t && blockDifference(*snapshots[t], *snapshots[other]) > 40) {
        EXPECT_GT(blockDifference(*snapshots[other], *frames[t]), 20) << "frame of " << t << " vs " << other;
      }
    }
  }
  EXPECT_FALSE(fs::exists(PathUtils::locations()._recordVideoTmpOutput));
}

TEST_F(PlayerExportTest, TheViewOfThePlayerGivesItsSoundAndStops) {
  EXPECT_EQ(kestrova::app::PlayerFilm::of(nullptr), nullptr);
  loadSample();
  auto film = kestrova::app::PlayerFilm::of(player);
  ASSERT_TRUE(film);
  EXPECT_EQ(film->totalTime(), player->totalTime());
  // The film's one dub track: from 0 for its own length, without soundLength.
  const auto clips = film->loadSoundList();
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].start, 0);
  EXPECT_NEAR(clips[0].end, sg::VOICE_OVER_SECONDS, 0.1);
  EXPECT_FALSE(clips[0].soundLength);
  ASSERT_TRUE(clips[0].data);
  EXPECT_GT(clips[0].data->length(), 0u);
  EXPECT_EQ(film->getBGMusic(), sg::MUSIC_ID);
  auto music = film->getAudioBytes(film->getBGMusic());
  ASSERT_TRUE(music);
  EXPECT_GT(music->length(), 0u);
  EXPECT_EQ(film->getAudioBytes("no-such-sound"), nullptr);
  // Film time moves with renderManual; gotoAndStop stops at a step.
  const double t = player->currentTime();
  EXPECT_TRUE(film->renderManual(0.5));
  EXPECT_NEAR(player->currentTime(), t + 0.5, 1e-9);
  // The picture: the snapshot's, 640 wide, the player's place as offset.
  auto picture = film->displayShot(640);
  ASSERT_TRUE(picture);
  auto copy = picture->clone();
  auto snapshot = tarvine::Snapshot::displayShot(player->movie(), player->x(), player->y(), 640);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(copy->width(), 640);
  EXPECT_EQ(copy->width(), snapshot->width());
  EXPECT_EQ(copy->height(), snapshot->height());
  EXPECT_EQ(blockDifference(*copy, *snapshot), 0);
  player->gotoAndPlay(0);
  film->gotoAndStop(2);
  EXPECT_EQ(film->currentStep(), 2);
  EXPECT_FALSE(player->isPlaying());
}

}  // namespace
