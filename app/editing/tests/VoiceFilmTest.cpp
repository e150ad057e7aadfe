// A voice-over recorded over steps of the sample film goes all the way: it
// is spliced into the dub track, previewed, saved with the film (and read
// back from the draft) and heard at its film times in the exported MP4.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "VoiceStage.h"
#include "app/editing/RecordAudioState.h"
#include "app/shell/FFmpeg.h"
#include "app/shell/PathUtils.h"
#include "app/shell/VideoHelper.h"
#include "app/shell/VideoProbe.h"
#include "engine/assets/AudioPlayer.h"

namespace voicetest {
namespace {

using kestrova::app::FFmpeg;
using kestrova::app::PathUtils;
using kestrova::app::RecordAudio;
using kestrova::app::RecordAudioState;
using kestrova::app::VideoHelper;
using kestrova::app::VideoProbe;

class VoiceFilmTest : public VoiceStage {
 protected:
  void TearDown() override {
    VideoHelper::instance()->stopRecord();
    VideoHelper::instance()->clear();
    VoiceStage::TearDown();
  }

  // The MP4's sound over [from, from + seconds), mono at 44,100 per second.
  std::vector<int16_t> soundAt(const std::string& mp4, double from, double seconds) {
    const std::string wav = work("voice" + std::to_string(static_cast<int>(from * 100)) + ".wav");
    EXPECT_EQ(FFmpeg::run({"-y", "-i", mp4, "-ss", platform::Value::numberToString(from), "-t",
                           platform::Value::numberToString(seconds), "-vn", "-ac", "1", "-ar", "44100", "-acodec",
                           "pcm_s16le", wav}),
              0);
    std::ifstream in(wav, std::ios::binary);
    std::vector<uint8_t> v((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 12;
    while (at + 8 <= v.size() && std::memcmp(&v[at], "data", 4) != 0)
      at += 8 + (v[at + 4] | v[at + 5] << 8 | v[at + 6] << 16 | v[at + 7] << 24);
    std::vector<int16_t> samples;
    for (at += 8; at + 1 < v.size(); at += 2) samples.push_back(static_cast<int16_t>(v[at] | v[at + 1] << 8));
    return samples;
  }
};

TEST_F(VoiceFilmTest, ARecordingOverStepsIsSplicedPreviewedSavedAndExportedAtItsFilmTimes) {
  loadSample();
  auto recorder = RecordAudio::instance();
  auto done = std::make_shared<int>(0);
  // Steps 2 and 3 of the film: 7 s to 13 s.
  ASSERT_TRUE(recorder->start(editor, "scene", 2, true, platform::callable_fn(owner, [done] { ++*done; })));
  ASSERT_TRUE(advanceUntil([&] { return editor->currentStep() >= 3; }));
  recorder->stopRecord();
  ASSERT_TRUE(advanceUntil([&] { return recorder->state() == RecordAudioState::PREPARE; }));
  ASSERT_EQ(*done, 1);
  ASSERT_TRUE(editor->isDubChanging());
  const std::string dub = *editor->tempDub();

  // Previewed: the range plays again with the new dub.
  recorder->preview(RecordAudio::Completion());
  EXPECT_TRUE(editor->isPlaying());
  EXPECT_EQ(editor->audioPlayer()->dubName(), dub);
  ASSERT_TRUE(advanceUntil([&] { return recorder->state() == RecordAudioState::PREPARE; }));

  // Saved with the film, and read back with it from the draft.
  ASSERT_TRUE(editor->save());
  EXPECT_EQ(editor->getDub(), dub);
  EXPECT_FALSE(editor->isDubChanging());
  auto reopened = std::make_shared<tarvine::Editor>();
  reopened->initialize();
  sceneGraph->stage()->addChild(reopened);
  reopened->loadLocal(platform::Value::map({{"X-TOKEN-ID", platform::Value(kToken)}}));
  ASSERT_TRUE(advanceUntil([&] { return reopened->movie() != nullptr && !reopened->isLoading(); }));
  EXPECT_EQ(reopened->getDub(), dub);
  EXPECT_TRUE(reopened->assetsManager()->getSoundByteArray(tarvine::ResUtils::getDubFullName(dub)));
  reopened->dispose();
  reopened->removeFromParent();
  reopened.reset();

  // Exported: the recording is heard over steps 2 and 3 and nowhere else.
  bool completed = false;
  std::string path;
  editor->startRecordVideo(
      VideoHelper::instance(), [](double) {},
      [&](const std::string& p) {
        completed = true;
        path = p;
      });
  for (int i = 0; !completed && i < 200000; ++i) advance(1000.0 / 60);
  ASSERT_TRUE(completed);
  ASSERT_FALSE(path.empty());
  const double intro = VideoProbe::probe(PathUtils::videoRuninInputTs().string()).duration;
  ASSERT_GT(intro, 0);
  const auto voiceOver = soundAt(path, intro + 0.2, 0.6);
  const auto before = soundAt(path, intro + 3.5, 3);
  const auto during = soundAt(path, intro + 7.5, 5);
  const auto after = soundAt(path, intro + 13.5, 3);
  EXPECT_GT(level(voiceOver, kVoiceOverHz, 0, 0.6), 0.02);  // the old dub's first second is kept
  EXPECT_LT(level(before, kMicrophoneHz, 0, 3), 0.004);
  EXPECT_GT(level(during, kMicrophoneHz, 0, 5), 0.05);
  EXPECT_LT(level(after, kMicrophoneHz, 0, 3), 0.004);
  EXPECT_GT(level(during, kMicrophoneHz, 0, 5), 2 * level(during, 440, 0, 5));  // the voice over the music
}

}  // namespace
}  // namespace voicetest
