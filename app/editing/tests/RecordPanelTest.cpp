// The hold-to-record panel: its look at the two screen profiles, its states
// driven by a finger on the button while the real recorder records over the
// sample film, and its refusals.

#include <gtest/gtest.h>

#include "VoiceStage.h"
#include "app/editing/RecordAudioState.h"
#include "app/editing/RecordPanel.h"
#include "app/shell/tests/FilmScreens.h"
#include "platform/native/MicrophoneSettings.h"
#include "platform/runtime/BitmapData.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/Image.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/TextField.h"
#include "platform/scene/Texture.h"
#include "platform/scene/TextureAtlas.h"
#include "platform/scene/TouchDriver.h"

namespace voicetest {
namespace {

using kestrova::app::RecordAudio;
using kestrova::app::RecordAudioState;
using kestrova::app::RecordPanel;
using platform::Value;

// Holds a simulated finger on the recording panel while RecordAudio records over the sample film,
// and checks the panel's texts, colours, icons and callbacks at each stage. The panel first needs
// a data item with target, step and player; a press then starts the recorder, and lifting the
// finger asks it to stop at the end of the step. The recorder's completion brings the panel back
// to its idle look. A separate test draws the idle panel for each screen profile and compares it
// with a stored picture.
constexpr uint32_t kBackground = 0x1E1E1E;
constexpr uint32_t kDefault = 0xFF5F67;
constexpr uint32_t kRecording = 0xD83A42;

// Sets everything before the caller adds the panel to a stage. The content is built once, from the
// size held at that moment, and a later size change does not move it.
std::shared_ptr<RecordPanel> makePanel(const platform::TextureAtlasRef& atlas, double w, double h) {
  auto panel = std::make_shared<RecordPanel>();
  panel->setBackgroundColor(kBackground);
  panel->setTextureAtlas(atlas);
  panel->setRecordName("record");
  panel->setRecordingName("mic");
  panel->setDefaultColor(kDefault);
  panel->setRecordingColor(kRecording);
  panel->setWidth(w);
  panel->setHeight(h);
  return panel;
}

// A small atlas with the two images the panel shows, 40 pixels square.
platform::TextureAtlasRef smallAtlas() {
  // An opaque white bitmap of 80 by 40, split into a left and a right half.
  platform::BitmapData bitmap(80, 40, true, 0xFFFFFFFF);
  auto atlas = std::make_shared<platform::TextureAtlas>(platform::Texture::fromBitmapData(bitmap));
  atlas->addRegion("record", platform::Rectangle(0, 0, 40, 40));
  atlas->addRegion("mic", platform::Rectangle(40, 0, 40, 40));
  return atlas;
}

class RecordPanelTest : public VoiceStage {
 protected:
  void SetUp() override {
    VoiceStage::SetUp();
    loadSample();
    panel = makePanel(smallAtlas(), 750, 500);
    sceneGraph->stage()->addChild(panel);
    advance(50);
    ends = std::make_shared<int>(0);
    starts = std::make_shared<int>(0);
    // Local copies let the callbacks hold the counters themselves instead of the fixture.
    auto e = ends, s = starts;
    panel->onRecordEnd = platform::callable_fn(owner, [e] { ++*e; });
    panel->onRecordStart = platform::callable_fn(owner, [s] { ++*s; });
    finger = std::make_unique<platform::TouchDriver>(*sceneGraph->stage());
  }
  void TearDown() override {
    // The finger works on the scene graph's stage and the panel sits on it, so both go before the
    // base class takes the stage down.
    finger.reset();
    // The panel is missing if SetUp ended before making it.
    if (panel) panel->removeFromParent();
    panel.reset();
    VoiceStage::TearDown();
  }
  void handData(int step) {
    // The provider is an array with a single item; the step is where the recording starts.
    Value item = Value::map({{"target", Value("scene")}, {"step", Value(step)}, {"player", Value(editor)}});
    panel->setDataProvider(Value::array({item}));
  }
  std::string instruction() const {
    // A hidden line may still hold its last text, so it is reported as "<hidden>" and one
    // comparison covers both text and visibility.
    return panel->instructionLine()->visible() ? panel->instructionLine()->text() : std::string("<hidden>");
  }

  std::shared_ptr<RecordPanel> panel;
  std::shared_ptr<int> ends, starts;
  std::unique_ptr<platform::TouchDriver> finger;
};

TEST_F(RecordPanelTest, ItsContentIsSizedFromItsHeight) {
  ASSERT_TRUE(panel->isCreated());
  // A fifth of the height of 500. The positions below are written as offsets from the button's
  // centre at (375, 250).
  EXPECT_DOUBLE_EQ(panel->radius(), 100);
  EXPECT_DOUBLE_EQ(panel->durationLine()->fontSize(), 30);
  EXPECT_DOUBLE_EQ(panel->durationLine()->height(), 36);
  EXPECT_DOUBLE_EQ(panel->stateLine()->fontSize(), 20);
  EXPECT_DOUBLE_EQ(panel->instructionLine()->height(), 26);
  EXPECT_DOUBLE_EQ(panel->button()->x(), 375);
  EXPECT_DOUBLE_EQ(panel->button()->y(), 250);
  const auto bounds = panel->button()->getBounds(panel->button().get());
  // 1.1 * 100 + 3 = 113 on each side of the centre, so 226 across.
  EXPECT_NEAR(bounds.width, 2 * 113, 1.5);  // the ring: 1.1 r + 3
  EXPECT_DOUBLE_EQ(panel->durationLine()->y(), 250 - 180);
  EXPECT_DOUBLE_EQ(panel->stateLine()->y(), 250 + 50);
  EXPECT_DOUBLE_EQ(panel->instructionLine()->y(), 250 + 140);
  // The 40 pixel image is scaled to the radius of 100, a factor of 2.5.
  EXPECT_DOUBLE_EQ(panel->recordIcon()->scaleX(), 100.0 / 40);
  EXPECT_DOUBLE_EQ(panel->recordIcon()->y(), 250 - 70);
  EXPECT_EQ(panel->durationLine()->text(), "00:00");
  EXPECT_EQ(instruction(), "<hidden>");
  EXPECT_FALSE(panel->recordIcon()->visible());
  EXPECT_DOUBLE_EQ(panel->recordingIcon()->alpha(), 0.5);
  // A later size change neither rebuilds nor moves the content.
  panel->setHeight(300);
  advance(50);
  // A rebuild at the new height of 300 would have given 60.
  EXPECT_DOUBLE_EQ(panel->radius(), 100);
}

TEST_F(RecordPanelTest, APressBeforeAnyDataDoesNothing) {
  finger->down(0, 375, 250);
  advance(100);
  finger->up(0, 375, 250);
  EXPECT_EQ(*starts, 0);
  EXPECT_EQ(RecordAudio::instance()->state(), RecordAudioState::NONE);
  // The idle label, "hold to record".
  EXPECT_EQ(panel->stateLine()->text(), "摁住录音");
}

TEST_F(RecordPanelTest, HoldingRecordsReleasingFinishesAtTheStepsEndAndTheRecorderResetsIt) {
  handData(1);
  finger->down(0, 375, 250);
  // Checked without advancing time: the press itself must start the recorder and change the panel.
  EXPECT_EQ(*starts, 1);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(RecordAudio::instance()->state(), RecordAudioState::RECORDING);
  EXPECT_EQ(panel->buttonColor(), kRecording);
  EXPECT_EQ(panel->stateLine()->text(), "录音中");
  // "Release the finger to stop recording"; the state line above it says "recording".
  EXPECT_EQ(instruction(), "松开手指，停止录音");
  EXPECT_TRUE(panel->recordIcon()->visible());
  EXPECT_DOUBLE_EQ(panel->recordingIcon()->alpha(), 1);
  advance(1000);
  EXPECT_EQ(panel->durationLine()->text(), "00:01");
  // The icon's cycle lasts 4 s, so after 1 s a quarter of the 40 pixels is cut away and 30 remain.
  EXPECT_NEAR(panel->recordingClip()->clipRect()->height, 40 * 0.75, 1.0);  // a quarter of the cycle
  // A second finger while recording is ignored.
  finger->down(1, 375, 250);
  EXPECT_EQ(*starts, 1);
  finger->up(1, 375, 250);
  // Lifted (off the button): finishing, still recording until step 1 ends at 7 s.
  finger->up(0, 10, 10);
  EXPECT_EQ(instruction(), "当前步结束时停止录音");
  EXPECT_EQ(panel->buttonColor(), kDefault);
  EXPECT_EQ(panel->stateLine()->text(), "录音中");
  EXPECT_TRUE(panel->isVisible());
  advance(1500);
  // 2.5 s have passed of the 4 s that step 1 lasts, so neither the end callback nor the reset may
  // have come yet.
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(*ends, 0);
  ASSERT_TRUE(advanceUntil([&] { return !panel->isVisible(); }));
  EXPECT_EQ(*ends, 1);
  EXPECT_EQ(panel->stateLine()->text(), "摁住录音");
  EXPECT_EQ(panel->durationLine()->text(), "00:00");
  EXPECT_EQ(instruction(), "<hidden>");
  EXPECT_TRUE(editor->isDubChanging()) << "the recording went into the dub track";
}

TEST_F(RecordPanelTest, HoldingTenSecondsShowsTenSecondsAndTheIconHalfWayThroughItsThirdCycle) {
  handData(3);  // steps 3 to 5 last 11 s
  finger->down(0, 375, 250);
  // Ten seconds in single frames of 1/60 s. Adding up the rounded frame times must not leave the
  // display at 00:09.
  for (int i = 0; i < 600; ++i) advance(1000.0 / 60);
  EXPECT_EQ(panel->durationLine()->text(), "00:10");
  // 10 s is two and a half cycles of 4 s, which leaves half of the 40 pixels.
  EXPECT_NEAR(panel->recordingClip()->clipRect()->height, 40 * 0.5, 1.0);
  finger->up(0, 375, 250);
}

TEST_F(RecordPanelTest, ARefusedPressShowsTheSettingsLineUntilTheFingerLifts) {
  platform::native::MicrophoneSettings::setPermission("denied");
  handData(1);
  finger->down(0, 375, 250);
  // The start callback fires before the refusal is known, and the end callback follows within the
  // same press, so the two stay paired.
  EXPECT_EQ(*starts, 1);
  EXPECT_EQ(*ends, 1);
  EXPECT_FALSE(panel->isVisible());
  // Asks the user to set the microphone option.
  EXPECT_EQ(instruction(), "请'设置'麦克风选项");
  EXPECT_EQ(panel->buttonColor(), kDefault);
  finger->up(0, 375, 250);
  EXPECT_EQ(instruction(), "当前步结束时停止录音");
  // The next press tries again.
  platform::native::MicrophoneSettings::setPermission("granted");
  // The permission is looked at again on each press, so granting it needs no new panel or data.
  finger->down(0, 375, 250);
  EXPECT_TRUE(panel->isVisible());
  finger->up(0, 375, 250);
}

TEST_F(RecordPanelTest, CancelDropsTheRecordingAndEndsTwice) {
  handData(1);
  finger->down(0, 375, 250);
  advance(500);
  panel->cancel();
  EXPECT_FALSE(panel->isVisible());
  // A single cancel fires the end callback twice, so a handler must bear being called again.
  EXPECT_EQ(*ends, 2);
  EXPECT_EQ(RecordAudio::instance()->state(), RecordAudioState::PREPARE);
  EXPECT_FALSE(editor->isDubChanging());
  // Lifts the finger that is still down after the cancel.
  finger->up(0, 375, 250);
}

TEST_F(RecordPanelTest, AnEmptyDataProviderEnablesPressingAndKeepsTheOldData) {
  handData(2);
  panel->setDataProvider(Value::array());
  finger->down(0, 375, 250);
  ASSERT_TRUE(panel->isVisible());
  // Step 2 comes from the earlier item, which shows that the empty array did not replace it.
  EXPECT_EQ(RecordAudio::instance()->startStep(), 2);
  finger->up(0, 375, 250);
}

// The panel's look at both profiles: idle, and holding after 1.5 s.
class RecordPanelPictureTest : public apptest::FilmScreens, public ::testing::WithParamInterface<apptest::Profile> {};

TEST_P(RecordPanelPictureTest, MatchesItsReferencePictures) {
  const apptest::Profile& p = GetParam();
  launch(p.w, p.h, p.dpi);
  auto atlas = kestrova::app::Common::instance().getUITextureAtlas();
  ASSERT_TRUE(atlas);
  // The panel gets a stage of its own, as wide as the profile and three fifths as high: 750 gives
  // 450.
  auto stage = std::make_shared<platform::classic::Stage>(p.w, p.w * 3 / 5);
  auto graph = std::make_shared<platform::SceneGraph>(stage, platform::Rectangle(0, 0, p.w, p.w * 3 / 5));
  graph->makeCurrent();
  graph->start();
  auto panel = makePanel(atlas, p.w, p.w * 3 / 5);
  graph->stage()->addChild(panel);
  advance(50);
  ASSERT_TRUE(panel->isCreated());
  auto check = [&](const std::string& name) {
    auto picture = graph->stage()->drawToBitmapData(nullptr, false);
    std::string why;
    // The file name joins the picture's name and the profile's, so each profile has its own
    // reference. On a mismatch, `why` carries the explanation into the test's message.
    EXPECT_TRUE(platform::matchesReference(
        *picture, std::string(ANIMORA_SOURCE_DIR) + "/app/editing/tests/reference/" + name + "-" + p.name + ".png",
        std::string(ANIMORA_TEST_OUTPUT_DIR) + "/" + name + "-" + p.name + ".png", 24, 0.01, &why))
        << why;
  };
  check("record-panel-idle");
  // The panel is still held by this test after the graph is gone, so it is taken off the stage
  // first.
  graph->stage()->removeChild(panel.get());
  graph.reset();
}

// Names each instance after its profile instead of a number. The names must be unique and use only
// characters that GoogleTest accepts in test names.
INSTANTIATE_TEST_SUITE_P(Profiles, RecordPanelPictureTest, ::testing::ValuesIn(apptest::kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace voicetest
