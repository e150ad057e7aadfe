// Voice recording in the editor screen: the controller sets the recorder up,
// the layout builds the record panel, and a recording still running when the
// screen closes is stopped with its file completed and nothing spliced.

#include <gtest/gtest.h>

#include "EditorScreens.h"
#include "app/editing/RecordAudio.h"
#include "app/editing/RecordAudioState.h"
#include "app/editing/RecordPanel.h"
#include "app/editing/VoiceRecording.h"
#include "app/shell/AudioHelper.h"
#include "bridge/native/ExtensionEntry.h"
#include "bridge/stage/RecorderExtension.h"
#include "platform/native/MicrophoneSettings.h"
#include "platform/runtime/Mp3Stream.h"

namespace edittest {
namespace {

using kestrova::app::RecordAudio;
using kestrova::app::RecordAudioState;

// Fixture for the portrait editor with voice recording available. The recorder behind the bridge
// is the real one and only its sound source is artificial, so a test can read back the file it
// wrote.
class VoiceEditorScreenTest : public EditorScreens {
 protected:
  void SetUp() override {
    EditorScreens::SetUp();
    kestrova::app::VoiceRecording::install();
    kestrova::native::declareExtension();
    platform::native::MicrophoneSettings::setSource("tone:1200");
    kestrova::app::NativeBridge::Wrappers w;
    w.interactive = []() -> std::shared_ptr<kestrova::app::IInteractive> { return apptest::Bridge::interactive(); };
    w.pauseWebViewTimers = [] { return false; };
    w.resumeWebViewTimers = [] { return false; };
    w.recorder = []() -> std::shared_ptr<kestrova::app::IRecorder> {
      return kestrova::ane::RecorderExtension::instance();
    };
    kestrova::app::NativeBridge::install(w);
  }
  void TearDown() override {
    // The recorder is a shared instance, so it is cleared while the editor's stage still stands.
    // The set-up given to the action is withdrawn too, so that neither reaches the next test.
    RecordAudio::instance()->clear();
    kestrova::app::EditorPortraitAction::provideRecorderSetUp(nullptr);
    EditorScreens::TearDown();
  }
};

TEST_F(VoiceEditorScreenTest, ARecordingRunningWhenTheScreenClosesEndsWithItsFileCompleted) {
  launchEditor();
  openEditor(true);
  auto panel = at<kestrova::app::RecordPanel>("recordPanel");
  ASSERT_TRUE(panel) << "the layout builds the record panel";
  auto recorder = RecordAudio::instance();
  // Held here so that the film can still be questioned after the screen has closed.
  auto film = editor();
  // Starts at step 1 with an empty completion, so the outcome is read from the recorder's state.
  ASSERT_TRUE(recorder->start(film, "scene", 1, true, RecordAudio::Completion()))
      << "the controller handed the recorder its voice-file tools";
  advance(2000);
  EXPECT_EQ(recorder->state(), RecordAudioState::RECORDING);
  shell().send(kFinish, platform::Value::map());
  advance(100);
  // PREPARE means the recorder is ready for another take.
  EXPECT_EQ(recorder->state(), RecordAudioState::PREPARE);
  EXPECT_FALSE(film->isDubChanging());
  auto bytes = kestrova::app::AudioHelper().readMp3(recorder->tempFile());
  ASSERT_TRUE(bytes);
  // A file of 1950 ms passes as 1.95 s; anything outside 1.9 to 2.1 s means sound was lost or
  // added at the close.
  EXPECT_NEAR(platform::Mp3Stream::lengthMs(bytes->data(), bytes->length()) / 1000, 2.0, 0.1);
}

}  // namespace
}  // namespace edittest
