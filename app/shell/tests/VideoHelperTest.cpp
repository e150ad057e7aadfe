#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <regex>

#include "ExportStage.h"
#include "FakeFilm.h"
#include "app/shell/VideoHelper.h"
#include "app/shell/VideoProbe.h"
#include "platform/runtime/PNGCodec.h"

namespace {

namespace fs = std::filesystem;
using apptest::Args;
using apptest::FakeFilm;
using apptest::RecordingTranscoder;
using kestrova::app::PathUtils;
using kestrova::app::RecordedFilm;
using kestrova::app::VideoHelper;
using kestrova::app::VideoProbe;

class VideoHelperTest : public apptest::ExportStage {
 protected:
  void SetUp() override {
    ExportStage::SetUp();
    film = std::make_shared<FakeFilm>();
  }
  void TearDown() override {
    VideoHelper::instance()->stopRecord();
    VideoHelper::instance()->clear();
    ExportStage::TearDown();
  }

  // Records the film to its end; "<none>" when no completion came.
  std::string record(bool untilComplete = true) {
    completed = false;
    result = "<none>";
    progress.clear();
    VideoHelper::instance()->startRecordFilm(
        film, [this](double p) { progress.push_back(p); },
        [this](const std::string& path) {
          completed = true;
          result = path;
        });
    for (int i = 0; untilComplete && !completed && i < 100000; ++i) frame();
    return result;
  }
  static std::string mp4() {
    return (PathUtils::locations()._recordVideoOutput / "__qoroutputvideo.mp4").string();
  }
  static RecordedFilm::SoundClip clip(double start, double end, std::optional<double> length,
                                      RecordedFilm::Bytes data) {
    return {start, end, length, data ? data : platform::ByteArray::fromString("mp3")};
  }
  // The pieces of a track: file name and length.
  static std::vector<std::pair<std::string, double>> pieces(const tarvine::Mp3ConcatParam& track) {
    std::vector<std::pair<std::string, double>> found;
    for (const auto& part : track.parts())
      found.emplace_back(fs::path(track.files()[part.index]).filename().string(), part.len);
    return found;
  }
  // The loudness (RMS, full scale 1) of a 16-bit WAV file.
  static double rms(const std::string& wav, double* peak = nullptr) {
    auto bytes = readFile(wav);
    const auto& v = bytes->vector();
    size_t at = 12;
    while (at + 8 <= v.size() && std::memcmp(&v[at], "data", 4) != 0)
      at += 8 + (v[at + 4] | v[at + 5] << 8 | v[at + 6] << 16 | v[at + 7] << 24);
    at += 8;
    double sum = 0, top = 0;
    size_t n = 0;
    for (; at + 1 < v.size(); at += 2, ++n) {
      const double s = static_cast<int16_t>(v[at] | v[at + 1] << 8) / 32768.0;
      sum += s * s;
      top = std::max(top, std::abs(s));
    }
    if (peak) *peak = top;
    return n ? std::sqrt(sum / n) : 0;
  }

  std::shared_ptr<FakeFilm> film;
  bool completed = false;
  std::string result;
  std::vector<double> progress;
};

TEST_F(VideoHelperTest, ExportsAnMp4OfIntroFilmAndOutroWithTheVoiceWhereTheFilmPutsIt) {
  film->total = film->stopAt = 3;
  const std::string tone = makeMp3("voice.mp3", 1, 880);
  film->sounds = {clip(1, 2, 1, readFile(tone))};
  const std::string path = record();
  ASSERT_EQ(path, mp4());
  const VideoProbe::Info info = VideoProbe::probe(path);
  expectExportFormat(info);
  EXPECT_NEAR(info.duration, 1.5 + 3 + 1.5, 0.3);  // intro, film, outro

  // The film starts after the 1.5 s intro: its voice is heard in its second
  // second and nowhere else of the film.
  const double intro = 1.5;
  struct Window {
    double from;
    bool loud;
  };
  for (const Window w : {Window{intro + 0.2, false}, Window{intro + 1.2, true}, Window{intro + 2.3, false}}) {
    SCOPED_TRACE(w.from);
    const std::string wav = work("at" + std::to_string(static_cast<int>(w.from * 10)) + ".wav");
    ASSERT_EQ(kestrova::app::FFmpeg::run({"-y", "-ss", platform::Value::numberToString(w.from), "-i", path,
                                          "-t", "0.5", "-vn", "-ac", "1", "-acodec", "pcm_s16le", wav}),
              0);
    const double level = rms(wav);
    if (w.loud)
      EXPECT_GT(level, 0.03);
    else
      EXPECT_LT(level, 0.005);
  }
  // The pictures are the film's: one colour per second of film.
  for (int second = 0; second < 3; ++second) {
    SCOPED_TRACE(second);
    const std::string png = work("frame" + std::to_string(second) + ".png");
    ASSERT_EQ(kestrova::app::FFmpeg::run({"-y", "-ss", platform::Value::numberToString(intro + second + 0.5),
                                          "-i", path, "-frames:v", "1", png}),
              0);
    auto bytes = readFile(png);
    auto picture = platform::PNGCodec::decode(bytes->data(), bytes->length());
    const uint32_t got = picture->getPixel(8, 300), want = FakeFilm::kColours[second] & 0xFFFFFF;
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(static_cast<int>(got >> shift & 0xFF), static_cast<int>(want >> shift & 0xFF), 24)
          << std::hex << got;
  }
  // The frame folder and the sound's pipe are gone; the streams of the intro
  // and outro stay for the next export.
  EXPECT_FALSE(fs::exists(PathUtils::locations()._recordVideoTmpOutput));
  EXPECT_FALSE(fs::exists(PathUtils::locations()._recordVideoOutput / "__qoroutputaudio.pcm"));
  EXPECT_TRUE(fs::exists(PathUtils::videoRuninInputTs()));
  EXPECT_TRUE(fs::exists(PathUtils::videoRunoutInputTs()));
}

// The presentation times of the video's pictures each one frame (1/12 s) after the previous.
void expectOneFrameApart(const std::string& path, size_t pictures) {
  const std::vector<double> times = VideoProbe::pictureTimes(path);
  EXPECT_EQ(times.size(), pictures);
  int off = 0;
  for (size_t i = 1; i < times.size(); ++i)
    if (std::abs(times[i] - times[i - 1] - 1.0 / 12) > 1e-3 && ++off <= 5)
      ADD_FAILURE() << "picture " << i << " at " << times[i] << " s, " << times[i] - times[i - 1]
                    << " s after the previous";
  EXPECT_EQ(off, 0);
}

TEST_F(VideoHelperTest, EveryPictureOfTheVideoFollowsThePreviousOneByOneFrame) {
  fs::remove_all(PathUtils::videoRuninInput().parent_path());
  film->total = film->stopAt = 2;
  const std::string path = record();
  ASSERT_EQ(path, mp4());
  expectOneFrameApart(path, 18 + 24 + 18);  // intro and outro of 1.5 s, the film's 2 s
  // The intro and outro streams are made as the film's: no picture is stored out of display order.
  for (const fs::path& stream : {PathUtils::videoRuninInputTs(), PathUtils::videoRunoutInputTs()}) {
    const VideoProbe::Info info = VideoProbe::probe(stream.string());
    EXPECT_FALSE(info.reordered) << stream;
    EXPECT_NE(info.videoProfile.find("Baseline"), std::string::npos) << stream << " " << info.videoProfile;
  }
}

TEST_F(VideoHelperTest, IntroAndOutroStreamsMadeWithOtherSettingsAreMadeAgain) {
  // Streams an earlier version kept: the encoder's defaults, pictures out of display order.
  fs::remove_all(PathUtils::videoRuninInput().parent_path());
  fs::create_directories(PathUtils::videoRuninInput().parent_path());
  const std::pair<fs::path, fs::path> old[] = {{PathUtils::videoRuninInput(), PathUtils::videoRuninInputTs()},
                                               {PathUtils::videoRunoutInput(), PathUtils::videoRunoutInputTs()}};
  fs::copy_file(PathUtils::videoRuninSource(), PathUtils::videoRuninInput());
  fs::copy_file(PathUtils::videoRunoutSource(), PathUtils::videoRunoutInput());
  for (const auto& [clip, stream] : old)
    ASSERT_EQ(kestrova::app::FFmpeg::run({"-y", "-r", "12", "-i", clip.string(), "-r", "12", "-s", "640*360",
                                          "-vcodec", "libx264", "-acodec", "aac", "-ac", "2", stream.string()}),
              0);
  ASSERT_TRUE(VideoProbe::probe(PathUtils::videoRuninInputTs().string()).reordered);
  film->total = film->stopAt = 1;
  const std::string path = record();
  ASSERT_EQ(path, mp4());
  EXPECT_EQ(tool().writing("runin_v0.1.part.ts").size(), 1u);
  EXPECT_EQ(tool().writing("runout_v0.1.part.ts").size(), 1u);
  expectOneFrameApart(path, 18 + 12 + 18);
}

TEST_F(VideoHelperTest, TheExportRunsItsCommandLines) {
  tool().mode = RecordingTranscoder::Mode::Touch;
  const std::string f = PathUtils::locations()._recordVideoTmpOutput.string();
  const std::string o = PathUtils::locations()._recordVideoOutput.string();
  const std::string in = PathUtils::locations().videoRuninInput.parent_path().string();
  const std::string voice = makeMp3("voice.mp3", 1);
  film->sounds = {clip(0.5, 1.5, 1, readFile(voice))};
  record();
  EXPECT_EQ(film->shots, 24);  // 2 s at 12 frames a second, the last from the finish
  EXPECT_EQ(film->shotWidth, 640);

  // The intro and outro streams: the clip's pictures encoded with the film's own video options.
  const Args c1 = {"-y",         "-r",        "12",       "-i",     in + "/runin_v0.1.mp4",
                   "-b:v",       "300k",      "-r",       "12",     "-pix_fmt",
                   "yuv420p",    "-s",        "640*360",  "-vcodec", "libx264",
                   "-profile:v", "baseline",  "-preset",  "ultrafast", "-tune",
                   "animation",  "-fastfirstpass", "1",   "-aspect", "16:9",
                   "-ar",        "44100",     "-b:a",     "96k",    "-ac",
                   "2",          "-acodec",   "libfaac",  in + "/runin_v0.1.part.ts"};
  Args c2 = c1;
  c2[4] = in + "/runout_v0.1.mp4";
  c2.back() = in + "/runout_v0.1.part.ts";
  // The frames and the encoded sound from the pipe: H.264 as the frames' command line
  // makes it, the sound copied, video first.
  const Args encode = {"-y",
                       "-hide_banner",
                       "-f",
                       "nut",
                       "-i",
                       f + "/__qorframes.nut",
                       "-b:v",
                       "300k",
                       "-r",
                       "12",
                       "-pix_fmt",
                       "yuv420p",
                       "-s",
                       "640*360",
                       "-vcodec",
                       "libx264",
                       "-profile:v",
                       "baseline",
                       "-preset",
                       "ultrafast",
                       "-tune",
                       "animation",
                       "-fastfirstpass",
                       "1",
                       "-aspect",
                       "16:9",
                       "-acodec",
                       "copy",
                       "-map",
                       "0:v",
                       "-map",
                       "0:a",
                       f + "/__qoroutputvideo.ts"};
  auto count = [&](const Args& c) { return std::count(tool().commands.begin(), tool().commands.end(), c); };
  EXPECT_EQ(c1.size(), 34u);
  EXPECT_EQ(count(c1), 1);
  EXPECT_EQ(count(c2), 1);
  EXPECT_EQ(count(encode), 1);
  EXPECT_EQ(tool().commands.size(), 3u);  // the sound is mixed and encoded here
  // The sound: silence before the voice, the voice, silence after.
  using Pieces = std::vector<std::pair<std::string, double>>;
  EXPECT_EQ(pieces(VideoHelper::instance()->lastSound().voice),
            (Pieces{{"empty.mp3", 0.5}, {"__qoroutputaudio_0.mp3", 1}, {"empty.mp3", 0.5}}));
  // The clip's copy for the sound is in the frame folder, which the export removed.
  EXPECT_FALSE(fs::exists(f));
  // Touched outputs are not streams: joining them fails.
  EXPECT_EQ(result, "");
  EXPECT_TRUE(traced("export failed,joining"));
}

TEST_F(VideoHelperTest, ProgressIsWholePercentagesOfTheFilmKeptWithinAHundred) {
  tool().mode = RecordingTranscoder::Mode::Touch;
  film->pictureWidth = 64;
  film->pictureHeight = 36;
  record();
  ASSERT_GE(progress.size(), 4u);
  EXPECT_EQ(std::vector<double>(progress.begin(), progress.begin() + 4), (std::vector<double>{4, 8, 13, 17}));
  EXPECT_EQ(progress.size(), 23u);  // the last frame comes from the finish, without progress
  EXPECT_TRUE(film->selectionCleared);

  // A film that plays past its stated length reads 100, not more.
  film = std::make_shared<FakeFilm>();
  film->pictureWidth = 64;
  film->pictureHeight = 36;
  film->total = 1;
  film->stopAt = 2;
  record();
  EXPECT_EQ(progress.size(), 23u);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(*std::max_element(progress.begin(), progress.end()), 100);
}

TEST_F(VideoHelperTest, CompletionComesOneFrameAfterTheFinish) {
  tool().mode = RecordingTranscoder::Mode::Touch;
  film->pictureWidth = 64;
  film->pictureHeight = 36;
  record(false);
  while (!film->stopped) frame();
  EXPECT_FALSE(VideoHelper::instance()->isRecording());
  EXPECT_FALSE(completed);
  frame();
  EXPECT_TRUE(completed);
}

TEST_F(VideoHelperTest, CancelCompletesEmptyOnTheNextFrameAndStartsNoCommand) {
  film->total = film->stopAt = 10;
  record(false);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_TRUE(VideoHelper::instance()->isRecording());
  const int shots = film->shots;
  EXPECT_GT(shots, 0);
  VideoHelper::instance()->stopRecord();
  // The encoder and the sound's run have ended with the cancel.
  const size_t commands = tool().commands.size();
  EXPECT_FALSE(VideoHelper::instance()->isRecording());
  EXPECT_EQ(film->stoppedAtStep, 3);
  EXPECT_FALSE(completed);
  frame();
  EXPECT_TRUE(completed);
  EXPECT_EQ(result, "");
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(film->shots, shots);  // the film is no longer recorded
  EXPECT_EQ(tool().commands.size(), commands);
  EXPECT_FALSE(fs::exists(mp4()));
  EXPECT_TRUE(film->stopListeners.empty());
  // A cancel with nothing recorded does nothing.
  completed = false;
  VideoHelper::instance()->stopRecord();
  frame(3);
  EXPECT_FALSE(completed);
  // The next export starts afresh.
  film = std::make_shared<FakeFilm>();
  film->total = film->stopAt = 1;
  EXPECT_EQ(record(), mp4());
}

TEST_F(VideoHelperTest, VoiceTrackArithmetic) {
  tool().mode = RecordingTranscoder::Mode::Touch;
  film->pictureWidth = 64;
  film->pictureHeight = 36;
  using Pieces = std::vector<std::pair<std::string, double>>;
  const std::string e = "empty.mp3", a = "__qoroutputaudio_0.mp3", b = "__qoroutputaudio_1.mp3",
                    c = "__qoroutputaudio_2.mp3";
  struct Case {
    const char* name;
    double total;
    std::vector<RecordedFilm::SoundClip> clips;
    Pieces expected;
  };
  const Case cases[] = {
      {"no voice: silence as long as the film", 14, {}, {{e, 6}, {e, 6}, {e, 2}}},
      {"late start, long and short clips, an overrun",
       20,
       {clip(7.5, 10.5, 5, nullptr), clip(10.5, 13.5, 2, nullptr), clip(12, 14, 1, nullptr)},
       {{e, 6}, {e, 1.5}, {a, 3}, {b, 2}, {e, 1}, {c, 1}, {e, 1}, {e, 4.5}}},
      {"clips reaching the end drop the rest", 4, {clip(0, 5, 6, nullptr), clip(5, 6, 1, nullptr)}, {{a, 5}}},
      {"the dub track fills its slot", 3, {clip(0, 3, std::nullopt, nullptr)}, {{a, 3}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    film = std::make_shared<FakeFilm>();
    film->pictureWidth = 64;
    film->pictureHeight = 36;
    film->total = film->stopAt = k.total;
    film->sounds = k.clips;
    tool().commands.clear();
    record();
    const Pieces got = pieces(VideoHelper::instance()->lastSound().voice);
    ASSERT_EQ(got.size(), k.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, k.expected[i].first) << i;
      EXPECT_NEAR(got[i].second, k.expected[i].second, 1e-9) << i;
    }
    EXPECT_TRUE(VideoHelper::instance()->lastSound().music.parts().empty());
  }
}

TEST_F(VideoHelperTest, MusicIsRepeatedWholeAndCutAtTheFilmsEnd) {
  const auto music = readFile(makeMp3("music.mp3", 10, 330, 2));
  tool().mode = RecordingTranscoder::Mode::Touch;
  film->pictureWidth = 64;
  film->pictureHeight = 36;
  film->total = film->stopAt = 25;
  film->music = "30music";
  film->musicBytes = music;
  record();
  const auto got = pieces(VideoHelper::instance()->lastSound().music);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].first, "__qor_bgmusic_tmp.mp3");
  EXPECT_NEAR(got[0].second, 10, 0.05);
  EXPECT_NEAR(got[1].second, 10, 0.05);
  EXPECT_NEAR(got[2].second, 5, 0.1);
  EXPECT_NEAR(got[0].second + got[1].second + got[2].second, 25, 1e-9);

  // Music the decoder finds no length in is left out: the voice track alone
  // is the sound.
  film = std::make_shared<FakeFilm>();
  film->pictureWidth = 64;
  film->pictureHeight = 36;
  film->music = "30music";
  film->musicBytes = platform::ByteArray::fromString("not an mp3");
  tool().commands.clear();
  record();
  EXPECT_TRUE(VideoHelper::instance()->lastSound().music.parts().empty());  // the voice alone
  EXPECT_FALSE(VideoHelper::instance()->lastSound().voice.parts().empty());
  EXPECT_TRUE(traced("background music without length"));
}

TEST_F(VideoHelperTest, EachFailedStepEndsTheExportEmptyAndRemovesItsOutputs) {
  const auto music = readFile(makeMp3("music.mp3", 1, 330));
  const auto voice = readFile(makeMp3("voice.mp3", 1, 880));
  tool().mode = RecordingTranscoder::Mode::Touch;
  struct Case {
    const char* output;
    const char* step;
    bool voiceUnreadable;
  };
  const Case cases[] = {
      {"runin_v0.1.part.ts", "intro and outro streams", false},
      {"runout_v0.1.part.ts", "intro and outro streams", false},
      {"", "sound track", true},
      {"__qoroutputvideo.ts", "frames to H.264", false},
      {"", "joining", false},  // every run "succeeds", but touched files are not streams
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.step);
    fs::remove_all(PathUtils::videoRuninInput().parent_path());
    film = std::make_shared<FakeFilm>();
    film->pictureWidth = 64;
    film->pictureHeight = 36;
    film->sounds = {clip(0, 1, 1, k.voiceUnreadable ? nullptr : voice)};  // null: bytes that are no MP3
    film->music = "30music";
    film->musicBytes = music;
    tool().failOutput = k.output;
    tool().failSkip = 0;
    tool().failCode = 1;
    traces.clear();
    EXPECT_EQ(record(), "");
    EXPECT_TRUE(traced(std::string("export failed,") + k.step)) << (traces.empty() ? "" : traces.back());
    EXPECT_FALSE(fs::exists(PathUtils::locations()._recordVideoTmpOutput));
    EXPECT_FALSE(fs::exists(PathUtils::locations()._recordVideoOutput));
    // No half-made stream of the intro or outro is ever kept.
    for (const auto& e : fs::directory_iterator(PathUtils::videoRuninInput().parent_path()))
      EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();
    if (std::string(k.output).find("part.ts") != std::string::npos) {
      EXPECT_FALSE(fs::exists(std::string(k.output) == "runin_v0.1.part.ts"
                                  ? PathUtils::videoRuninInputTs()
                                  : PathUtils::videoRunoutInputTs()));
    }
  }
}

TEST_F(VideoHelperTest, ASecondExportKeepsTheIntroStreamsAndStartsWithoutTheFirstVideo) {
  film->total = film->stopAt = 1;
  ASSERT_EQ(record(), mp4());
  EXPECT_EQ(tool().writing("runin_v0.1.part.ts").size(), 1u);
  tool().commands.clear();
  film = std::make_shared<FakeFilm>();
  film->total = film->stopAt = 1;
  record(false);
  EXPECT_FALSE(fs::exists(mp4()));  // the earlier video went at the start
  for (int i = 0; !completed && i < 10000; ++i) frame();
  EXPECT_EQ(result, mp4());
  EXPECT_TRUE(tool().writing(".part.ts").empty());
  EXPECT_TRUE(fs::exists(mp4()));
}

TEST_F(VideoHelperTest, TheTracksAreLaidOutOnlyAsFarAsTheRecordingReaches) {
  const auto music = readFile(makeMp3("music.mp3", 10, 330, 2));
  const auto voice = readFile(makeMp3("voice.mp3", 1, 880));
  tool().mode = RecordingTranscoder::Mode::Touch;
  auto sum = [](const tarvine::Mp3ConcatParam& track) {
    double s = 0;
    for (const auto& part : track.parts()) s += part.len;
    return s;
  };
  struct Case {
    const char* name;
    double declared;
    double voice;  // the tracks' lengths
    double music;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      // The far clip's silence before it stops at the cut.
      {"a film within the cut", 20, 300, 20},
      {"the cut itself", 300, 300, 300},
      {"a long declared length", 120000, 300, 300},
      {"an absurd declared length", 1e300, 300, 300},
      {"an endless declared length", inf, 300, 300},
      {"no length: no tracks", std::nan(""), 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    film = std::make_shared<FakeFilm>();
    film->pictureWidth = 16;
    film->pictureHeight = 9;
    film->total = k.declared;
    film->stopAt = 1;  // what plays is recorded, whatever the film states
    film->sounds = {clip(2, 3, 1, voice), clip(1e6, 1e6 + 1, 1, voice), clip(400, inf, 1, voice)};
    film->music = "30music";
    film->musicBytes = music;
    tool().commands.clear();
    record();
    const auto& sound = VideoHelper::instance()->lastSound();
    EXPECT_NEAR(sum(sound.voice), k.voice, 1e-6);
    EXPECT_NEAR(sum(sound.music), k.music, 1e-6);
    EXPECT_LE(sound.voice.parts().size(), 52u);  // 300 s of silence in 6 s pieces, and the voice
    EXPECT_EQ(film->shots, 12);
  }
}

TEST_F(VideoHelperTest, ARecordingIsCutAtThreeHundredSeconds) {
  tool().mode = RecordingTranscoder::Mode::Touch;
  film->pictureWidth = 16;
  film->pictureHeight = 9;
  film->total = 400;
  film->stopAt = -1;  // never stops by itself
  record();
  EXPECT_EQ(film->shots, 3600);
  EXPECT_EQ(film->renders, 7200);
  EXPECT_FALSE(VideoHelper::instance()->isRecording());
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(film->renders, 7200);  // not played further
}

TEST_F(VideoHelperTest, AResetStopsTheRecordingAndTheNextUseMakesAFreshHelper) {
  film->total = film->stopAt = 10;
  record(false);
  for (int i = 0; i < 30; ++i) frame();
  const std::shared_ptr<VideoHelper> before = VideoHelper::instance();
  ASSERT_TRUE(before->isRecording());
  const int shots = film->shots;

  resetWorld();
  EXPECT_FALSE(before->isRecording());
  EXPECT_TRUE(film->stopListeners.empty());
  const std::shared_ptr<VideoHelper> after = VideoHelper::instance();
  EXPECT_NE(after, before);
  EXPECT_FALSE(after->isRecording());
  platform::RunLoop::main().advance(1000);
  EXPECT_EQ(film->shots, shots) << "the film is no longer recorded";
  EXPECT_FALSE(completed);
}

}  // namespace
