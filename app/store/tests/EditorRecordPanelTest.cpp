// The voice tool of the real editor screen with the store controller
// installed: it opens the record panel for the open step; a held press
// records from the microphone (a tone read at the manual clock's pace)
// while the step plays, the editor and the publish button take no touches
// meanwhile, and the voice is spliced into the film's dub; confirming the
// step keeps the dub and closes the panel, back closes it and drops an
// unconfirmed one.

#include <memory>

#include "app/editing/RecordAudio.h"
#include "app/editing/RecordAudioState.h"
#include "app/editing/RecordPanel.h"
#include "app/editing/VoiceRecording.h"
#include "app/editing/tests/EditorScreens.h"
#include "app/shell/IntroduceScreen.h"
#include "app/shell/NativeBridge.h"
#include "app/shell/tests/ExportStage.h"
#include "app/store/MarketScreens.h"
#include "app/store/Box.h"
#include "app/store/StoreHosts.h"
#include "app/store/StoreViews.h"
#include "engine/assets/ResUtils.h"
#include "bridge/native/ExtensionEntry.h"
#include "bridge/stage/RecorderExtension.h"
#include "platform/native/MicrophoneSettings.h"
#include "platform/scene/TouchDriver.h"
#include "tools/server/StoreService.h"

namespace {

using kestrova::app::RecordAudio;
using kestrova::app::RecordAudioState;
using kestrova::app::RecordPanel;
using platform::Value;

class EditorRecordPanelTest : public edittest::EditorScreens {
 protected:
  void SetUp() override {
    EditorScreens::SetUp();
    kestrova::app::StoreViews::provide();
    kestrova::app::MarketScreens::install();
    kestrova::app::VoiceRecording::install();
    store = std::make_unique<tools::StoreService>(server, samplegen::samplesDir() + "/store");
    kestrova::app::StoreHosts::instance().setStoreHost(store->storeHost());
    kestrova::app::StoreHosts::instance().setFeaturedHost(store->featuredHost());
    // The shell's bridge with the real recorder context and FFmpeg behind it.
    kestrova::app::NativeBridge::Wrappers w;
    w.interactive = []() -> std::shared_ptr<kestrova::app::IInteractive> { return apptest::Bridge::interactive(); };
    w.pauseWebViewTimers = [] { return false; };
    w.resumeWebViewTimers = [] { return false; };
    transcoder() = std::make_shared<apptest::RecordingTranscoder>();
    w.transcoder = []() -> std::shared_ptr<kestrova::app::ITranscoder> { return transcoder(); };
    w.recorder = []() -> std::shared_ptr<kestrova::app::IRecorder> {
      return kestrova::ane::RecorderExtension::instance();
    };
    kestrova::app::NativeBridge::install(w);
    kestrova::native::declareExtension();
    platform::native::MicrophoneSettings::setSource("tone:1200");
  }
  void TearDown() override {
    RecordAudio::instance()->clear();
    kestrova::app::EditorPortraitAction::provideRecorderSetUp(nullptr);
    kestrova::app::EditorScreen::provideStoreController({});
    EditorScreens::TearDown();
  }
  static std::shared_ptr<apptest::RecordingTranscoder>& transcoder() {
    static std::shared_ptr<apptest::RecordingTranscoder> held;
    return held;
  }
  void dismissIntroduction() {
    if (auto pages = screen()->introduceScreen()) pages->dispatchEventWith("complete");
  }
  // The editor screen on the sample film, its voice tool opened on step 0.
  std::shared_ptr<RecordPanel> openVoiceTool() {
    launchEditor();
    openEditor(true);
    dismissIntroduction();
    auto film = editor();
    film->gotoStep(0);
    advance(50);
    layout()->dispatchEventWith("freshToolBar");
    EXPECT_TRUE(at<tarvine::Button>("audioBtn")->enabled()) << "step 0 has a playing time";
    tap("audioBtn");
    advance(50);
    return at<RecordPanel>("recordPanel");
  }
  // Holds the record button for ms, then lifts the finger; waits for the
  // recorder's completion (the end of the step) to reset the panel.
  void holdRecordButton(RecordPanel& panel, double ms) {
    const platform::Point centre = panel.localToGlobal(platform::Point(panel.width() * 0.5, panel.height() * 0.5));
    platform::TouchDriver finger(*app->sceneGraph()->stage());
    finger.down(0, centre.x, centre.y);
    ASSERT_TRUE(panel.isVisible()) << "an accepted press records";
    EXPECT_EQ(panel.stateLine()->text(), RecordPanel::TEXT_RECORDING);
    EXPECT_FALSE(editor()->touchable()) << "the store controller's onRecordStart ran";
    EXPECT_FALSE(at<tarvine::Button>("publishBtn")->touchable());
    advance(ms);
    finger.up(0, centre.x, centre.y);
    EXPECT_EQ(panel.instructionLine()->text(), RecordPanel::TEXT_FINISHING);
    ASSERT_TRUE(advanceUntil([&] { return !panel.isVisible(); }, 20000));
    EXPECT_EQ(RecordAudio::instance()->state(), RecordAudioState::PREPARE);
    EXPECT_TRUE(editor()->touchable()) << "onRecordEnd ran when the panel reset";
    EXPECT_TRUE(at<tarvine::Button>("publishBtn")->touchable());
    EXPECT_EQ(panel.stateLine()->text(), RecordPanel::TEXT_PRESS);
  }
  // Waits for the replay of the recorded step to end.
  bool stopped() {
    return advanceUntil([&] { return !editor()->isPlaying(); }, 20000);
  }
  std::unique_ptr<tools::StoreService> store;
};

TEST_F(EditorRecordPanelTest, TheVoiceToolRecordsADubAndBackClosesThePanelDroppingIt) {
  auto panel = openVoiceTool();
  ASSERT_TRUE(panel);
  auto themes = at<kestrova::app::Box>("zhutiBox");
  EXPECT_TRUE(panel->exists() && panel->visible());
  EXPECT_FALSE(themes->isShowing()) << "no store panel over it";
  advanceUntil([&] { return panel->isCreated(); }, 2000);
  ASSERT_TRUE(panel->isCreated()) << "laid out with a size and the layout's atlas";

  holdRecordButton(*panel, 1500);
  auto film = editor();
  ASSERT_TRUE(film->isDubChanging()) << "the voice was spliced into the dub";
  const std::string dub = *film->tempDub();
  EXPECT_TRUE(film->assetsManager()->getSoundByteArray(tarvine::ResUtils::getDubFullName(dub)));
  EXPECT_TRUE(film->isChanged()) << "the step has an unconfirmed change";

  // Back: playback (the recorded step plays once more) stops first; then
  // the panel closes, the unconfirmed dub is dropped and the tabs return.
  ASSERT_TRUE(stopped());
  kestrova::app::BackManager::instance().call(Value(nullptr));
  advance(50);
  EXPECT_FALSE(panel->exists());
  EXPECT_FALSE(film->isDubChanging());
  EXPECT_TRUE(themes->isShowing());
}

TEST_F(EditorRecordPanelTest, ConfirmingTheStepKeepsTheDubAndClosesThePanel) {
  auto panel = openVoiceTool();
  ASSERT_TRUE(panel);
  advanceUntil([&] { return panel->isCreated(); }, 2000);
  holdRecordButton(*panel, 1000);
  auto film = editor();
  ASSERT_TRUE(film->isDubChanging());
  const std::string dub = *film->tempDub();
  ASSERT_TRUE(stopped());
  EXPECT_TRUE(at<tarvine::Button>("confirmBtn")->enabled());
  tap("confirmBtn");
  advance(50);
  EXPECT_EQ(film->getDub(), dub) << "saved with the film";
  EXPECT_FALSE(panel->exists()) << "hidden on \"hideRecordPanel\"";
  EXPECT_TRUE(at<kestrova::app::Box>("zhutiBox")->isShowing());
}

}  // namespace
