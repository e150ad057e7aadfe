// Voice recording over steps of the sample film: the microphone's tone
// spliced into the dub track at the film time of the recorded steps, the
// refusals, quitting, failures and the preview.

#include <gtest/gtest.h>

#include <filesystem>

#include "VoiceStage.h"
#include "app/editing/RecordAudioState.h"
#include "platform/native/MicrophoneSettings.h"

namespace voicetest {
namespace {

namespace fs = std::filesystem;
using kestrova::app::RecordAudio;
using kestrova::app::RecordAudioState;
using platform::native::MicrophoneSettings;

// Records a test microphone over steps of the sample film through RecordAudio and listens to the
// resulting dub. The old dub and the microphone sound at different frequencies, so measuring the
// level of each in a time window tells which one is heard there. A recording runs from start
// through stopRecord to the PREPARE state, after which the new dub is pending on the editor. The
// completion callbacks are counted to show that each ending is reported.
class RecordAudioTest : public VoiceStage {
 protected:
  void SetUp() override {
    VoiceStage::SetUp();
    loadSample();
    completions = std::make_shared<int>(0);
  }
  // The callback holds the shared counter and not the fixture, so a completion that arrives late
  // still has a valid number to raise.
  RecordAudio::Completion counter() {
    auto count = completions;
    return platform::callable_fn(owner, [count] { ++*count; });
  }
  // Records from step `from` with byStep, lifting the finger once step `upTo` plays.
  bool recordSteps(int from, int upTo) {
    auto recorder = RecordAudio::instance();
    if (!recorder->start(editor, "scene", from, true, counter())) return false;
    // Uses >= so that a step passed between two checks still ends the wait. A refused start or a
    // timeout makes the helper return false.
    if (!advanceUntil([&] { return editor->currentStep() >= upTo; })) return false;
    // With byStep this only asks for the end: recording goes on until the playing step is over,
    // hence the second wait. For steps 2 to 3 the finger lifts as step 3 begins and the recording
    // ends at 13 s.
    recorder->stopRecord();
    return advanceUntil([&] { return recorder->state() == RecordAudioState::PREPARE; });
  }
  std::shared_ptr<int> completions;
};

TEST_F(RecordAudioTest, StepsTwoAndThreeGoAfterTheOldDubAndSilenceAtTheirFilmTimes) {
  // Pins the film times used below: steps 2 and 3 together cover 7 s to 13 s.
  ASSERT_NEAR(editor->calcStepFireTime(2), 7, 1e-9);
  ASSERT_NEAR(editor->calcStepFireTime(4), 13, 1e-9);
  const auto old = editor->getDub();
  ASSERT_TRUE(recordSteps(2, 3));
  auto recorder = RecordAudio::instance();
  EXPECT_EQ(recorder->startStep(), 2);
  EXPECT_EQ(recorder->endStep(), 3);
  EXPECT_EQ(*completions, 1);
  EXPECT_FALSE(editor->isSilent());
  ASSERT_TRUE(editor->isDubChanging());
  EXPECT_EQ(editor->tempDub()->substr(0, 2), "A0");
  EXPECT_EQ(editor->getDub(), old) << "pending until the film is saved";
  EXPECT_TRUE(fs::exists(recorder->tempFile()));

  const auto dub = pendingDub();
  // Samples divided by the rate of 44100 per second give the length. The dub ends with the
  // recording at 13 s.
  EXPECT_NEAR(dub.size() / 44100.0, 13, 0.15);
  EXPECT_GT(level(dub, kVoiceOverHz, 0.1, 0.9), 0.1);      // the old dub's second
  // The windows stay a little inside the joins at 1 s and 7 s, so that a small shift or blur there
  // does not count. Both frequencies must be absent for the stretch to be silent.
  EXPECT_LT(level(dub, kVoiceOverHz, 1.3, 6.8), 0.01);     // silence up to step 2
  EXPECT_LT(level(dub, kMicrophoneHz, 1.3, 6.8), 0.01);
  EXPECT_GT(level(dub, kMicrophoneHz, 7.3, 12.7), 0.3);    // the recording over steps 2 and 3
}

TEST_F(RecordAudioTest, AShortRecordingIsPaddedSoTheOldDubAfterItKeepsItsFilmTimes) {
  giveDub("A0long", 20, kVoiceOverHz);
  auto recorder = RecordAudio::instance();
  // From step 1 (3 s to 7 s), stopped at once after 1.5 s.
  ASSERT_TRUE(recorder->start(editor, "scene", 1, false, counter()));
  advance(1500);
  recorder->stopRecord();
  EXPECT_EQ(recorder->state(), RecordAudioState::PREPARE);
  EXPECT_EQ(recorder->endStep(), 1);
  const auto dub = pendingDub();
  // The length stays that of the old dub, since the recording replaces a stretch and inserts
  // nothing.
  EXPECT_NEAR(dub.size() / 44100.0, 20, 0.15);
  EXPECT_GT(level(dub, kVoiceOverHz, 0.2, 2.8), 0.1);
  EXPECT_GT(level(dub, kMicrophoneHz, 3.3, 4.3), 0.3);
  EXPECT_LT(level(dub, kMicrophoneHz, 4.8, 6.8), 0.01);  // the padding
  EXPECT_LT(level(dub, kVoiceOverHz, 4.8, 6.8), 0.01);
  EXPECT_GT(level(dub, kVoiceOverHz, 7.2, 19.5), 0.1);   // the old dub, at its own times
}

TEST_F(RecordAudioTest, AFilmWithoutADubGetsSilenceBeforeTheRecording) {
  editor->updateDub(tarvine::Text(""));
  // The finger lifts as soon as step 4 plays, so the recording is that one step: 13 s of silence
  // and 3 s of voice make 16 s.
  ASSERT_TRUE(recordSteps(4, 4));  // 13 s to 16 s
  const auto dub = pendingDub();
  EXPECT_NEAR(dub.size() / 44100.0, 16, 0.15);
  EXPECT_LT(level(dub, kVoiceOverHz, 0.1, 12.8), 0.01);
  EXPECT_LT(level(dub, kMicrophoneHz, 0.1, 12.8), 0.01);
  EXPECT_GT(level(dub, kMicrophoneHz, 13.3, 15.7), 0.3);
  // The silence is taken in pieces of at most 6 s: 6, 6 and 1.
  const auto joins = tool().writing(*editor->tempDub() + ".mp3");
  ASSERT_EQ(joins.size(), 1u);
  int silent = 0;
  for (const auto& a : joins[0]) silent += a.find("empty.mp3") != std::string::npos ? 1 : 0;
  EXPECT_EQ(silent, 1) << "one silent input, used for every piece";
}

TEST_F(RecordAudioTest, StartIsRefusedWhenBusyWithoutToolsOrWithoutTheMicrophone) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  auto recorder = RecordAudio::instance();
  const Case cases[] = {
      {"denied", [] { MicrophoneSettings::setPermission("denied"); }},
      {"undetermined", [] { MicrophoneSettings::setPermission("undetermined"); }},
      {"no voice-file tools", [&] { recorder->setAudioHelper(nullptr); }},
      {"the microphone cannot start", [] { MicrophoneSettings::setSource("/no/such/voice.wav"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    EXPECT_FALSE(recorder->start(editor, "scene", 1, true, counter()));
    EXPECT_EQ(recorder->state(), RecordAudioState::NONE);
    EXPECT_FALSE(editor->isPlaying());
    // All three settings are put back whichever one the case spoiled, so each case fails for its
    // own reason only.
    MicrophoneSettings::setPermission("granted");
    MicrophoneSettings::setSource("tone:1200");
    recorder->setAudioHelper(helper);
  }
  EXPECT_NE(recorder->lastError().find("voice.wav"), std::string::npos);
  // Also shows that the refusals left nothing behind that would block a proper start.
  ASSERT_TRUE(recorder->start(editor, "scene", 1, true, counter()));
  EXPECT_FALSE(recorder->start(editor, "scene", 2, true, counter())) << "busy recording";
  recorder->stopRecord();
  ASSERT_TRUE(advanceUntil([&] { return recorder->state() == RecordAudioState::PREPARE; }));
  recorder->preview(counter());
  EXPECT_EQ(recorder->state(), RecordAudioState::PREVIEW);
  EXPECT_FALSE(recorder->start(editor, "scene", 2, true, counter())) << "busy previewing";
}

TEST_F(RecordAudioTest, ByStepKeepsRecordingUntilThePlayingStepEnds) {
  auto recorder = RecordAudio::instance();
  ASSERT_TRUE(recorder->start(editor, "scene", 1, true, counter()));
  EXPECT_TRUE(editor->isSilent());
  advance(1000);
  // Step 1 lasts from 3 s to 7 s. The stop comes 1 s into it, recording is still on after 3 s, and
  // it ends by itself after 4 s.
  recorder->stopRecord();
  EXPECT_EQ(recorder->state(), RecordAudioState::RECORDING);
  advance(2000);  // step 1 runs to 7 s
  EXPECT_EQ(recorder->state(), RecordAudioState::RECORDING);
  ASSERT_TRUE(advanceUntil([&] { return recorder->state() == RecordAudioState::PREPARE; }));
  EXPECT_EQ(recorder->endStep(), 1);
  EXPECT_EQ(*completions, 1);
}

TEST_F(RecordAudioTest, QuitKeepsNoRecordingAndDropsThePendingDub) {
  ASSERT_TRUE(recordSteps(1, 1));
  ASSERT_TRUE(editor->isDubChanging());
  auto recorder = RecordAudio::instance();
  ASSERT_TRUE(recorder->start(editor, "scene", 2, true, counter()));
  advance(1000);
  recorder->quit();
  EXPECT_EQ(recorder->state(), RecordAudioState::PREPARE);
  // One completion for the finished recording and one for the one that was quit.
  EXPECT_EQ(*completions, 2);
  EXPECT_FALSE(editor->isDubChanging()) << "the earlier, unsaved dub is dropped too";
  EXPECT_FALSE(editor->isSilent());
  // The recorder's file was completed all the same.
  auto bytes = helper->readMp3(recorder->tempFile());
  ASSERT_TRUE(bytes);
  // The file holds the one second that passed before quitting, so it was closed as a readable MP3.
  EXPECT_NEAR(platform::Mp3Stream::lengthMs(bytes->data(), bytes->length()) / 1000, 1.0, 0.1);
}

TEST_F(RecordAudioTest, ARecordingWhenTheEditorIsClearedEndsWithItsFileCompletedAndNoSplice) {
  auto recorder = RecordAudio::instance();
  ASSERT_TRUE(recorder->start(editor, "scene", 1, true, counter()));
  advance(2000);
  // Takes the film away in the middle of a recording; the short advance after it gives the
  // recorder time to notice.
  editor->clear();
  advance(100);
  EXPECT_EQ(recorder->state(), RecordAudioState::PREPARE);
  EXPECT_EQ(*completions, 1);
  auto bytes = helper->readMp3(recorder->tempFile());
  ASSERT_TRUE(bytes);
  EXPECT_NEAR(platform::Mp3Stream::lengthMs(bytes->data(), bytes->length()) / 1000, 2.0, 0.1);
  EXPECT_FALSE(editor->isDubChanging());
  EXPECT_TRUE(tool().writing(std::string(RecordAudio::NEW_FORMAT_NAME) + ".mp3").empty()) << "nothing spliced";
}

TEST_F(RecordAudioTest, PreviewReplaysTheRecordedRangeAndEndsAtItsStartStep) {
  ASSERT_TRUE(recordSteps(2, 2));
  auto recorder = RecordAudio::instance();
  auto previews = std::make_shared<int>(0);
  // A counter of its own, since recordSteps has already raised the shared one.
  recorder->preview(platform::callable_fn(owner, [previews] { ++*previews; }));
  EXPECT_EQ(recorder->state(), RecordAudioState::PREVIEW);
  EXPECT_TRUE(editor->isPlaying());
  EXPECT_EQ(editor->currentStep(), 2);
  ASSERT_TRUE(advanceUntil([&] { return recorder->state() == RecordAudioState::PREPARE; }));
  EXPECT_EQ(*previews, 1);
  // After playing the range, the editor stands at its first step again, not at the step where
  // playback stopped.
  EXPECT_EQ(editor->currentStep(), 2);
  EXPECT_FALSE(editor->isPlaying());
}

TEST_F(RecordAudioTest, ARecordingWhoseFileCannotBeCompletedIsAnErrorAndLeavesTheDub) {
  auto recorder = RecordAudio::instance();
  // The native recorder writes where every write fails.
  kestrova::ane::RecorderExtension::instance()->createMP3Recorder("/dev/full");
  // The start still succeeds: the write error shows only once the recording is stopped.
  ASSERT_TRUE(recorder->start(editor, "scene", 1, false, counter()));
  advance(1500);
  recorder->stopRecord();
  EXPECT_EQ(recorder->state(), RecordAudioState::PREPARE);
  // A failure is reported through the same completion, so callers must look at lastError to tell
  // it from success.
  EXPECT_EQ(*completions, 1);
  EXPECT_NE(recorder->lastError().find("the recording failed: cannot write /dev/full"), std::string::npos)
      << recorder->lastError();
  EXPECT_FALSE(editor->isDubChanging());
  EXPECT_TRUE(tool().writing(std::string(RecordAudio::NEW_FORMAT_NAME) + ".mp3").empty()) << "nothing spliced";
  // Points the native recorder back at the usual file, so that later recordings do not fail too.
  kestrova::ane::RecorderExtension::instance()->createMP3Recorder(recorder->tempFile());
}

TEST_F(RecordAudioTest, ASecondRecorderCannotBeMade) {
  // Makes sure the single instance exists, so that create must throw even when this test runs
  // alone.
  RecordAudio::instance();
  try {
    RecordAudio::create();
    ADD_FAILURE() << "made";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Single instance");
  }
}

}  // namespace
}  // namespace voicetest
