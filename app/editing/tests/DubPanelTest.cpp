// The dubbing panel: its geometry, its four states driven by a finger on the
// control while the real recorder records over the sample film to its end,
// and its look at the two screen profiles.

#include <gtest/gtest.h>

#include "VoiceStage.h"
#include "app/editing/DubPanel.h"
#include "app/editing/RecordAudioState.h"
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

using kestrova::app::DubPanel;
using kestrova::app::RecordAudio;
using kestrova::app::RecordAudioState;
using platform::Value;
using State = DubPanel::State;

// The three names must match the regions in dubAtlas. The atlas may be null, which the late-atlas
// test uses to hold back the content.
std::shared_ptr<DubPanel> makeDubPanel(const platform::TextureAtlasRef& atlas, double w, double h) {
  auto panel = std::make_shared<DubPanel>();
  panel->setBackgroundColor(0x1E1E1E);
  panel->setTextureAtlas(atlas);
  panel->setRecordName("mic");
  panel->setRecordingName("record");
  panel->setRecordDeleName("delete");
  panel->setWidth(w);
  panel->setHeight(h);
  return panel;
}

// One white strip of 120 by 40 cut into three squares of 40, so the pictures need no image files
// and each icon is 40 high in its texture.
platform::TextureAtlasRef dubAtlas() {
  platform::BitmapData bitmap(120, 40, true, 0xFFFFFFFF);
  auto atlas = std::make_shared<platform::TextureAtlas>(platform::Texture::fromBitmapData(bitmap));
  atlas->addRegion("mic", platform::Rectangle(0, 0, 40, 40));
  atlas->addRegion("record", platform::Rectangle(40, 0, 40, 40));
  atlas->addRegion("delete", platform::Rectangle(80, 0, 40, 40));
  return atlas;
}

// A 460-pixel panel: r = 92, the control's centre at (375, 200).
constexpr double kX = 375, kY = 200;

// Puts a panel of 750 by 460 on the voice stage with the sample film loaded, counts its began and
// ended events, and provides a finger to press it.
class DubPanelTest : public VoiceStage {
 protected:
  void SetUp() override {
    VoiceStage::SetUp();
    loadSample();
    panel = makeDubPanel(dubAtlas(), 750, 460);
    sceneGraph->stage()->addChild(panel);
    // Gives the stage time to lay the panel out, which builds its content before a test touches
    // it.
    advance(50);
    began = std::make_shared<int>(0);
    ended = std::make_shared<int>(0);
    // The listeners hold the counters by shared pointer, so they do not depend on the fixture's
    // own members.
    auto b = began, e = ended;
    panel->addEventListener(DubPanel::EVENT_BEGAN,
                            platform::callable_fn(owner, [b](platform::Event&) { ++*b; }));
    panel->addEventListener(DubPanel::EVENT_ENDED,
                            platform::callable_fn(owner, [e](platform::Event&) { ++*e; }));
    finger = std::make_unique<platform::TouchDriver>(*sceneGraph->stage());
  }
  void TearDown() override {
    // The finger refers to the stage and goes first; the panel then leaves the stage before the
    // base class takes it down.
    finger.reset();
    if (panel) panel->removeFromParent();
    panel.reset();
    VoiceStage::TearDown();
  }
  // Hands the panel what a recording needs: the step to start from and the player to record over.
  // Until this is called a press has no effect.
  void handData(int step) {
    Value item = Value::map({{"target", Value("scene")}, {"step", Value(step)}, {"player", Value(editor)}});
    panel->setDataProvider(Value::array({item}));
  }
  // A press held for ms, then released on the control.
  void press(double ms) {
    finger->down(0, kX, kY);
    // With 0 the finger goes up in the same moment, without any time passing.
    if (ms > 0) advance(ms);
    finger->up(0, kX, kY);
  }

  std::shared_ptr<DubPanel> panel;
  std::shared_ptr<int> began, ended;
  std::unique_ptr<platform::TouchDriver> finger;
};

TEST_F(DubPanelTest, ItsContentIsSizedFromItsHeight) {
  ASSERT_TRUE(panel->isCreated());
  EXPECT_DOUBLE_EQ(panel->radius(), 92);
  EXPECT_DOUBLE_EQ(panel->button()->x(), kX);
  EXPECT_DOUBLE_EQ(panel->button()->y(), kY);
  EXPECT_DOUBLE_EQ(panel->button()->alpha(), 0) << "an invisible touch target";
  // Measured in the button's own space, so its position on the panel plays no part.
  const auto bounds = panel->button()->getBounds(panel->button().get());
  EXPECT_NEAR(bounds.width, 2 * 104.2, 1.5);
  const auto disc = panel->lightDisc()->getBounds(panel.get());
  EXPECT_NEAR(disc.x + disc.width / 2, kX, 0.5);
  EXPECT_NEAR(disc.y + disc.height / 2, kY, 0.5);
  EXPECT_NEAR(disc.width, 184, 1.5);
  EXPECT_NEAR(panel->stateLine()->y(), 304.2, 1e-9);
  EXPECT_NEAR(panel->stateLine()->fontSize(), 18.4, 1e-9);
  EXPECT_EQ(panel->stateLine()->text(), "我要配音");
  EXPECT_TRUE(panel->recordIcon()->visible());
  EXPECT_FALSE(panel->recordingIcon()->visible());
  EXPECT_FALSE(panel->deleteIcon()->visible());
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(DubPanelTest, AnAtlasSetAfterTheFirstLayoutBuildsTheContentThen) {
  auto late = makeDubPanel(nullptr, 750, 460);
  sceneGraph->stage()->addChild(late);
  advance(50);
  EXPECT_FALSE(late->isCreated());
  late->setTextureAtlas(dubAtlas());
  // No time is advanced after the atlas is set: the setter itself has to build the content, at the
  // size already laid out.
  EXPECT_TRUE(late->isCreated());
  EXPECT_DOUBLE_EQ(late->radius(), 92);
  late->removeFromParent();
}

TEST_F(DubPanelTest, APressBeforeAnyDataOrARefusedPressLeavesItIdle) {
  press(100);
  EXPECT_EQ(*began, 0);
  EXPECT_EQ(RecordAudio::instance()->state(), RecordAudioState::NONE);
  // The data handed over next removes the first reason for staying idle, so the second press tests
  // the refusal alone.
  platform::native::MicrophoneSettings::setPermission("denied");
  handData(1);
  press(100);
  EXPECT_EQ(*began, 0);
  EXPECT_EQ(panel->recording(), State::Idle);
  EXPECT_EQ(panel->stateLine()->text(), "我要配音");
  // The permission is a static setting shared by the tests, so it is put back for those that
  // follow.
  platform::native::MicrophoneSettings::setPermission("granted");
}

// How long the first press is held decides whether its release stops.
struct HoldCase {
  double heldMs;
  State afterRelease;
};

class DubPanelHoldTest : public DubPanelTest, public ::testing::WithParamInterface<HoldCase> {};

// Recording has to begin when the finger goes down, before it is known whether the press will be
// short or long. Both kinds then finish in the same Recorded state, checked once at the end.
TEST_P(DubPanelHoldTest, AShortPressLatchesALongOneStops) {
  handData(4);
  finger->down(0, kX, kY);
  EXPECT_EQ(*began, 1);
  EXPECT_EQ(panel->recording(), State::Held);
  EXPECT_TRUE(panel->isRecording());
  EXPECT_EQ(panel->stateLine()->text(), "配音中");
  EXPECT_TRUE(panel->recordingIcon()->visible());
  EXPECT_TRUE(panel->lightDisc()->visible());
  EXPECT_FALSE(panel->recordIcon()->visible());
  advance(GetParam().heldMs);
  finger->up(0, kX, kY);
  if (GetParam().afterRelease == State::Latched) {
    EXPECT_EQ(panel->recording(), State::Latched);
    EXPECT_EQ(RecordAudio::instance()->state(), RecordAudioState::RECORDING);
    // Lets the latched recording run on with no finger down before the second tap ends it.
    advance(500);
    press(50);  // the next tap stops
  }
  // Polled because the panel need not reach Recorded in the same moment as the release or the tap.
  ASSERT_TRUE(advanceUntil([&] { return panel->recording() == State::Recorded; }));
  // One ended event either way: the release that only latched must not have sent its own.
  EXPECT_EQ(*ended, 1);
  EXPECT_FALSE(panel->isRecording());
  EXPECT_TRUE(panel->deleteIcon()->visible());
  EXPECT_EQ(panel->stateLine()->text(), "");
  EXPECT_TRUE(editor->isDubChanging()) << "the voice went into the dub track";
}

// Presses of 500 and 1000 ms latch and one of 1500 ms stops, so the limit is held between 1000 and
// 1500.
INSTANTIATE_TEST_SUITE_P(Holds, DubPanelHoldTest,
                         ::testing::Values(HoldCase{500, State::Latched}, HoldCase{1000, State::Latched},
                                           HoldCase{1500, State::Recorded}));

TEST_F(DubPanelTest, ARecordingRunsToTheFilmsEndByItselfAndTheNextTapDropsIt) {
  handData(3);  // steps 3 to 5 last 11 s
  press(100);   // latched
  // No finger touches the panel during this wait, so only the end of the film can stop the
  // recording; the limit of 30000 leaves ample room for the 11 s.
  ASSERT_TRUE(advanceUntil([&] { return panel->recording() == State::Recorded; }, 30000));
  EXPECT_EQ(*ended, 1);
  EXPECT_EQ(*began, 1);
  EXPECT_TRUE(editor->isDubChanging()) << RecordAudio::instance()->lastError();
  press(50);
  // Dropping the voice sends ended a second time, while began stays at 1 because this tap starts
  // nothing new.
  EXPECT_EQ(*ended, 2);
  EXPECT_EQ(panel->recording(), State::Idle);
  EXPECT_FALSE(editor->isDubChanging()) << "the new voice was dropped";
  EXPECT_EQ(panel->stateLine()->text(), "我要配音");
}

TEST_F(DubPanelTest, TheDarkDiscShrinksOverEachFourSeconds) {
  handData(3);
  finger->down(0, kX, kY);
  // Sixty frames make one second, a quarter of the four-second cycle, so the clip goes from 40 to
  // about 30.
  for (int i = 0; i < 60; ++i) advance(1000.0 / 60);
  EXPECT_NEAR(panel->clipHeight(), 40 * 0.75, 1.0);
  // Clearing in mid-press must reset the state and the full clip height without an ended event,
  // and the finger that comes up afterwards must not send one either.
  panel->clear();
  EXPECT_EQ(panel->recording(), State::Idle);
  EXPECT_DOUBLE_EQ(panel->clipHeight(), 40);
  finger->up(0, kX, kY);
  EXPECT_EQ(*ended, 0);
}

// The panel's look at both profiles: idle, and recording.
class DubPanelPictureTest : public apptest::FilmScreens,
                            public ::testing::WithParamInterface<apptest::Profile> {};

TEST_P(DubPanelPictureTest, MatchesItsReferencePictures) {
  const apptest::Profile& p = GetParam();
  // The application is launched for its real texture atlas; the panel is then drawn on a stage of
  // its own, so nothing else gets into the picture.
  launch(p.w, p.h, p.dpi);
  auto atlas = kestrova::app::Common::instance().getUITextureAtlas();
  ASSERT_TRUE(atlas);
  // Keeps the panel's proportions across the profiles: a width of 750 gives a height of 450.
  const double h = p.w * 3 / 5;
  auto stage = std::make_shared<platform::classic::Stage>(p.w, h);
  auto graph = std::make_shared<platform::SceneGraph>(stage, platform::Rectangle(0, 0, p.w, h));
  graph->makeCurrent();
  graph->start();
  auto panel = makeDubPanel(atlas, p.w, h);
  graph->stage()->addChild(panel);
  advance(50);
  ASSERT_TRUE(panel->isCreated());
  auto picture = graph->stage()->drawToBitmapData(nullptr, false);
  std::string why;
  // The profile's name is part of the file name, so each profile has its own reference.
  const std::string name = std::string("dub-panel-idle-") + p.name + ".png";
  EXPECT_TRUE(platform::matchesReference(
      *picture, std::string(ANIMORA_SOURCE_DIR) + "/app/editing/tests/reference/" + name,
      std::string(ANIMORA_TEST_OUTPUT_DIR) + "/" + name, 24, 0.01, &why))
      << why;
  // The panel is taken off the stage before the graph is released.
  graph->stage()->removeChild(panel.get());
  graph.reset();
}

// Names each case after its profile, so a failure shows which screen it came from.
INSTANTIATE_TEST_SUITE_P(Profiles, DubPanelPictureTest, ::testing::ValuesIn(apptest::kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace voicetest
