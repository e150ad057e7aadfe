// The template editing path opened directly through the main class: the
// film named by the request loaded from the film service, a character
// replaced by a store pick, the dub panel's events on the controller, the
// line of dialogue, leaving, saving and publishing to the stand-in under
// the progress overlay, and the screen's look at both profiles.

#include <gtest/gtest.h>

#include "EditorScreens.h"
#include "app/editing/DubPanel.h"
#include "app/editing/TemplateAction.h"
#include "app/editing/TemplateMainScreen.h"
#include "app/editing/TemplateScreen.h"
#include "app/editing/VoiceRecording.h"
#include "app/shell/LoadingProgress.h"
#include "app/shell/NativeBridge.h"
#include "app/shell/tests/ExportStage.h"
#include "bridge/native/ExtensionEntry.h"
#include "bridge/stage/RecorderExtension.h"
#include "engine/player/MxSubtitle.h"
#include "engine/rig/MxBundle.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/TimelineBar.h"
#include "platform/native/MicrophoneSettings.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/TouchDriver.h"

namespace {

using kestrova::app::BackManager;
using kestrova::app::DubPanel;
using kestrova::app::LoadingProgress;
using kestrova::app::TemplateMainScreen;
using kestrova::app::TemplateScreen;
using platform::Value;

// Fixture that runs the whole application on the template screen. Tests reach the controls by
// their layout aliases and look them up afresh on each use, so a helper reads the state of that
// moment; the film is asked directly for what the controls should agree with.
class TemplateScreenTest : public edittest::EditorScreens {
 protected:
  void SetUp() override {
    EditorScreens::SetUp();
    kestrova::app::VoiceRecording::install();  // the dub panel's tag
    // The shell's bridge with the real recorder context beside it (the dub
    // panel's recorder is set up when the controller starts).
    kestrova::app::NativeBridge::Wrappers w;
    w.interactive = []() -> std::shared_ptr<kestrova::app::IInteractive> {
      return apptest::Bridge::interactive();
    };
    w.pauseWebViewTimers = [] { return false; };
    w.resumeWebViewTimers = [] { return false; };
    // The holder is a static that outlives the fixture, so each test puts a new transcoder in it.
    // The bridge's lambda captures nothing and reads the holder whenever it is called.
    transcoder() = std::make_shared<apptest::RecordingTranscoder>();
    w.transcoder = []() -> std::shared_ptr<kestrova::app::ITranscoder> { return transcoder(); };
    w.recorder = []() -> std::shared_ptr<kestrova::app::IRecorder> {
      return kestrova::ane::RecorderExtension::instance();
    };
    kestrova::app::NativeBridge::install(w);
    kestrova::native::declareExtension();
    // The microphone is a generated 1200 Hz tone, so a dub can be recorded without a device.
    platform::native::MicrophoneSettings::setSource("tone:1200");
  }
  void TearDown() override {
    // The overlay is found through a static call, so one left up by a test that stopped halfway
    // would still be current in the next test. The Template provider below is static too and is
    // cleared for the same reason.
    LoadingProgress::cancel();
    kestrova::app::TopScreens::provide(kestrova::app::TopScreens::Kind::Template, nullptr);
    EditorScreens::TearDown();
  }
  // The voice-file tools' transcoder: FFmpeg run for real.
  static std::shared_ptr<apptest::RecordingTranscoder>& transcoder() {
    static std::shared_ptr<apptest::RecordingTranscoder> held;
    return held;
  }
  // Null when the root's template screen is absent or of another type; tscreen() passes that null
  // on.
  std::shared_ptr<TemplateMainScreen> templateMain() const {
    return std::dynamic_pointer_cast<TemplateMainScreen>(app->root()->templateScreen());
  }
  std::shared_ptr<TemplateScreen> tscreen() const {
    auto main = templateMain();
    return main ? main->templateScreen() : nullptr;
  }
  // Needs an open template screen, as the result of tscreen() is dereferenced unchecked. The same
  // holds for film() and for the helpers that find controls through this layout.
  tarvine::UITemplateRef tlayout() const { return tscreen()->uiTemplate(); }
  std::shared_ptr<tarvine::Editor> film() const { return tscreen()->editor(); }
  template <class T>
  std::shared_ptr<T> get(const char* alias) const {
    return view<T>(tlayout(), alias);
  }
  bool enabled(const char* alias) const { return get<tarvine::Button>(alias)->enabled(); }
  // Tells which of two swapped controls is showing, such as playBtn and pauseBtn, whereas
  // enabled() asks whether a control accepts presses.
  bool present(const char* alias) const { return get<tarvine::ViewControl>(alias)->exists(); }
  // A finger on the named control, at its centre on the screen.
  void press(const char* alias) { platform::test::tapOn(*app->sceneGraph(), *get<tarvine::ViewControl>(alias)); }
  // An empty string stands for no overlay, so tests can compare the text without a null check.
  std::string overlay() const {
    auto l = LoadingProgress::current();
    return l ? l->text() : std::string();
  }

  // Opens the template screen on the service's sample film, as a request would.
  void openTemplate() {
    // The service must know the film before the request starts, or the load has nothing to fetch.
    service->addFilm(samplegen::FILM_ID);
    app->startTemplate(editorRequest(true));
    // An ASSERT here returns from this helper alone, not from the calling test.
    ASSERT_TRUE(tscreen());
    auto f = film();
    ASSERT_TRUE(f);
    // A movie by itself is not enough: the scene has to exist and the loading overlay has to be
    // gone before buttons and characters can be checked.
    ASSERT_TRUE(advanceUntil([&] { return f->movie() && f->scene() && !LoadingProgress::current(); }, 20000));
    advance(50);
  }
  // The first character of the open step.
  std::shared_ptr<tarvine::MxBundle> character() const {
    // The first alias that holds an MxBundle wins, so B0 is taken only when neither B1 nor B2 is
    // one. With none of them the result is null, which callers assert against.
    for (const char* alias : {"B1", "B2", "B0"})
      if (auto c = film()->context().get(alias).as<tarvine::MxBundle>()) return c;
    return nullptr;
  }
  // A line typed as a person does: paused, the line button, the text typed,
  // the keyboard put away (which turns publishing on after an edit).
  void typeLine(const std::string& text) {
    press("pauseBtn");
    press("textBtn");
    auto input = get<tarvine::TextInput>("inputText");
    input->setText(text);
    // The change handler is called by hand with the same text, in place of the event a real
    // keyboard would cause.
    input->onChange().call({Value(text)});
    input->dispatchEventWith("event.hideSoftKeyboard");
  }
  // Stands in for the film's own notifications: "type" names what happened and "object" carries
  // the character concerned. The event does not bubble, so it is heard on the film itself.
  void notify(const Value& data) { film()->dispatchEventWith("notify", false, data); }
};

TEST_F(TemplateScreenTest, OpensTheNamedFilmPlaysItAndArmsTheDubPanel) {
  launchEditor();
  openTemplate();
  // Two entries are on the back stack while the screen is open; the tests that leave it expect 0.
  EXPECT_EQ(BackManager::instance().length(), 2u);
  EXPECT_EQ(film()->scriptId().value_or(""), samplegen::FILM_ID);
  EXPECT_FALSE(enabled("publishBtn"));
  for (const char* b : {"playBtn", "pauseBtn", "nextBtn"}) EXPECT_TRUE(enabled(b)) << b;
  EXPECT_FALSE(enabled("lastBtn")) << "on the first step";
  EXPECT_TRUE(present("pauseBtn")) << "the film plays";
  EXPECT_FALSE(present("playBtn"));
  auto dub = get<DubPanel>("recordPanel");
  ASSERT_TRUE(dub);
  ASSERT_TRUE(dub->isCreated());
  EXPECT_EQ(dub->recording(), DubPanel::State::Idle);
  EXPECT_EQ(dub->stateLine()->text(), "我要配音");
  // Compared with the film's own formatting, so the check does not depend on the sample's length.
  EXPECT_EQ(get<tarvine::Label>("totalTimeText")->text(), film()->formatTotalTime());
}

TEST_F(TemplateScreenTest, AFailedLoadShowsTheToastAndLeavesThePlaybackButtonsOff) {
  launchEditor();
  Value request = editorRequest(true);
  // Only the address is spoilt. openTemplate() cannot be used here, since it asserts that a movie
  // arrives.
  request.set("scriptUrl", Value(filmUrl() + "-missing"));
  app->startTemplate(request);
  // Checked before the clock moves: the overlay is up as soon as startTemplate() returns.
  EXPECT_EQ(overlay(), "正在加载中......");
  ASSERT_TRUE(advanceUntil([&] { return !LoadingProgress::current(); }, 20000));
  EXPECT_EQ(shell().calls.back(), "toast 加载失败!");
  for (const char* b : {"playBtn", "lastBtn", "nextBtn", "publishBtn"}) EXPECT_FALSE(enabled(b)) << b;
}

TEST_F(TemplateScreenTest, ASelectedCharacterOpensTheStoreAndTwoPicksReplaceIt) {
  launchEditor();
  openTemplate();
  auto c = character();
  ASSERT_TRUE(c);
  // The alias is kept because a replacement takes over its predecessor's alias but is a different
  // object; c goes on pointing at the character that was first selected.
  const std::string alias = c->alias().value_or("");
  notify(Value::map({{"type", Value("selected.touch")}, {"object", Value(c)}}));
  EXPECT_EQ(tscreen()->remembered().get("alias").toString(), alias);
  EXPECT_TRUE(present("controlPanelLow"));
  EXPECT_FALSE(present("controlPanel"));
  EXPECT_TRUE(present("backFromActionBar"));
  // Fails only when pauseBtn shows without playBtn, which is how a playing film looks.
  EXPECT_FALSE(present("pauseBtn") && !present("playBtn")) << "playback shown as stopped";
  // Two picks in a row show that a character which is itself a replacement can be replaced again
  // under the same alias.
  for (const char* id : {samplegen::CHARACTER_IDS[1], samplegen::CHARACTER_IDS[0]}) {
    SCOPED_TRACE(id);
    tlayout()->dispatchEventWith("addMaterial", true, Value::map({{"key", Value(id)}}));
    // The pick loads asynchronously, so the context is read only once no material is pending and
    // the overlay has gone.
    ASSERT_TRUE(advanceUntil(
        [&] { return film()->pendingMaterialLoads() == 0 && !LoadingProgress::current(); }, 20000));
    auto now = film()->context().get(alias).as<tarvine::MxBundle>();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->id().value_or(""), id);
  }
  // Whether a pick counts as an edit is left to the film; the test requires only that the button
  // agrees with it.
  EXPECT_EQ(enabled("publishBtn"), film()->hasEdited());
  // The store's back button closes it.
  press("backFromActionBtn");
  EXPECT_TRUE(present("controlPanel"));
  EXPECT_FALSE(present("controlPanelLow"));
}

TEST_F(TemplateScreenTest, TheDubPanelsEventsColourTheBarAndHoldThePlaybackButtons) {
  launchEditor();
  openTemplate();
  auto dub = get<DubPanel>("recordPanel");
  auto bar = get<tarvine::TimelineBar>("timeline");
  // The events are sent without any recording, so this covers the controller's response alone. The
  // test with a held press goes through the microphone.
  dub->dispatchEventWith(DubPanel::EVENT_BEGAN, true);
  EXPECT_EQ(bar->usedColor(), 0x50B4E7u);
  for (const char* b : {"playBtn", "pauseBtn", "lastBtn", "nextBtn"}) EXPECT_FALSE(enabled(b)) << b;
  dub->dispatchEventWith(DubPanel::EVENT_ENDED, true);
  EXPECT_EQ(bar->usedColor(), 0xFF5252u);
  // All four come back alike, lastBtn included, although the film stands on step 0, where opening
  // had left that button off.
  for (const char* b : {"playBtn", "pauseBtn", "lastBtn", "nextBtn"}) EXPECT_TRUE(enabled(b)) << b;
  EXPECT_EQ(film()->currentStep(), 0);
  EXPECT_TRUE(present("pauseBtn"));
}

TEST_F(TemplateScreenTest, AHeldPressOnTheDubPanelRecordsADubFromTheMicrophone) {
  launchEditor();
  openTemplate();
  auto dub = get<DubPanel>("recordPanel");
  auto bar = get<tarvine::TimelineBar>("timeline");
  // The vertical position uses the panel's own divisor rather than half the height, so the finger
  // lands where the panel places its centre.
  const platform::Point centre =
      dub->localToGlobal(platform::Point(dub->width() * 0.5, dub->height() / DubPanel::kCentreDivisor));
  platform::TouchDriver finger(*app->sceneGraph()->stage());
  finger.down(0, centre.x, centre.y);
  // The state is Held straight after the touch, with no time passed. The assertion stops the test
  // here, as the rest means nothing without a recording under way.
  ASSERT_EQ(dub->recording(), DubPanel::State::Held);
  EXPECT_EQ(bar->usedColor(), 0x50B4E7u);
  EXPECT_FALSE(enabled("playBtn"));
  advance(1500);
  finger.up(0, centre.x, centre.y);
  // Lifting the finger does not finish the dub at once; the clock has to run on until the panel
  // reports Recorded.
  ASSERT_TRUE(advanceUntil([&] { return dub->recording() == DubPanel::State::Recorded; }, 20000));
  EXPECT_TRUE(film()->isDubChanging()) << "the voice went into the dub track";
  EXPECT_EQ(bar->usedColor(), 0xFF5252u);
  EXPECT_TRUE(enabled("playBtn"));
  EXPECT_EQ(enabled("publishBtn"), film()->hasEdited());
}

TEST_F(TemplateScreenTest, ACloneGetsTheArrowOfItsFacingThatFadesAway) {
  launchEditor();
  openTemplate();
  auto c = character();
  ASSERT_TRUE(c);
  auto arrow = get<tarvine::ImageView>("direction");
  notify(Value::map({{"type", Value("notify.clone.selected")}, {"object", Value(c)}}));
  EXPECT_FALSE(arrow->exists()) << "a moment later";
  // The arrow is not added during the notification itself, so it is looked for only after the
  // clock has moved.
  advance(20);
  ASSERT_TRUE(arrow->exists());
  // The comparison is strict: 179 gives directioleft, while exactly 180 gives directioright.
  EXPECT_EQ(arrow->textureName(), c->f() < 180 ? "directioleft" : "directioright");
  advance(1600);
  EXPECT_NEAR(arrow->alpha(), 0, 1e-9);
}

TEST_F(TemplateScreenTest, PausingLabelsTheLineButtonAndTheTextInputChangesTheSubtitle) {
  launchEditor();
  openTemplate();
  press("pauseBtn");
  EXPECT_TRUE(present("playBtn"));
  const std::string label = get<tarvine::Button>("textBtn")->text();
  EXPECT_TRUE(label == "点击添加台词" || label == "点击修改台词") << label;
  // The label depends on the paused step's line: an empty one offers to add, any other offers to
  // change. The check before this one only shows that the text is one of the two.
  EXPECT_EQ(label, film()->subtitle()->text().empty() ? "点击添加台词" : "点击修改台词");
  press("textBtn");
  auto input = get<tarvine::TextInput>("inputText");
  EXPECT_TRUE(input->isShowing());
  EXPECT_TRUE(present("controlPanelLow"));
  input->setText("新台词");
  Value change = input->onChange();
  ASSERT_TRUE(change.isFunction());
  change.call({Value("新台词")});
  // The subtitle follows the handler at once, without the keyboard being closed.
  EXPECT_EQ(film()->subtitle()->text(), "新台词");
}

// A line typed into the text input is written straight into the film: an
// edit, so closing the keyboard turns publishing on and back asks first.
TEST_F(TemplateScreenTest, ATypedLineIsAnEditThatTurnsPublishingOnAndMakesBackAsk) {
  launchEditor();
  openTemplate();
  // The film must start unedited, otherwise the checks after typing would prove nothing.
  ASSERT_FALSE(film()->hasEdited());
  press("pauseBtn");
  press("textBtn");
  auto input = get<tarvine::TextInput>("inputText");
  input->setText("新的一句");
  input->onChange().call({Value("新的一句")});
  EXPECT_TRUE(film()->hasEdited());
  input->dispatchEventWith("event.hideSoftKeyboard");
  EXPECT_TRUE(enabled("publishBtn"));
  press("backBtn");
  EXPECT_TRUE(get<tarvine::Dialog>("backDialog")->isShowing());
  EXPECT_EQ(BackManager::instance().length(), 2u) << "the screen stays";
}

TEST_F(TemplateScreenTest, PreviousOnTheFirstStepAndNextOnTheLastOnlySetTheButtons) {
  launchEditor();
  openTemplate();
  press("pauseBtn");
  // The film has been playing since it opened, so it is put on step 0 explicitly before the edge
  // is tried.
  film()->gotoAndStop(0);
  press("lastBtn");
  EXPECT_EQ(film()->currentStep(), 0);
  EXPECT_FALSE(enabled("lastBtn"));
  press("nextBtn");
  EXPECT_EQ(film()->currentStep(), 1);
  EXPECT_TRUE(enabled("lastBtn"));
  // Steps count from 0, so the last is stepTotal() - 1: a film of six steps ends on step 5, and
  // pressing next there must stay on 5.
  film()->gotoAndStop(film()->stepTotal() - 1);
  press("nextBtn");
  EXPECT_EQ(film()->currentStep(), film()->stepTotal() - 1);
  EXPECT_FALSE(enabled("nextBtn"));
}

TEST_F(TemplateScreenTest, BackWithoutChangesLeavesAtOnce) {
  launchEditor();
  openTemplate();
  press("backBtn");
  // The screen object can still be reached after leaving, which lets the test see that its film
  // was unloaded.
  EXPECT_FALSE(film()->movie());
  EXPECT_EQ(BackManager::instance().length(), 0u);
  EXPECT_EQ(shell().calls.back(), "finishAirActivity");
}

TEST_F(TemplateScreenTest, BackOnAnEditedFilmOffersPublishOrDiscardAndDiscardLeaves) {
  launchEditor();
  openTemplate();
  // The edit is made on the film directly, as only its effect on the back button matters here.
  film()->changeSubtitle("改动", false);
  press("backBtn");
  auto dialog = get<tarvine::Dialog>("backDialog");
  ASSERT_TRUE(dialog->isShowing());
  Value texts = dialog->buttonTexts();
  ASSERT_EQ(texts.length(), 2u);
  EXPECT_EQ(texts.get("0").toString(), "发布");
  EXPECT_EQ(texts.get("1").toString(), "放弃");
  EXPECT_TRUE(present("playBtn")) << "paused";
  // Texts and callbacks share their index, so "1" is the discard choice. The callback is fetched
  // while the dialog is still up, then called by hand in place of a tap.
  Value discard = dialog->callBacks().get("1");
  dialog->hide();
  discard.call({});
  // Discarding leaves no local draft, unlike quitting after a failed publish.
  EXPECT_FALSE(film()->checkLocal());
  EXPECT_EQ(BackManager::instance().length(), 0u);
}

TEST_F(TemplateScreenTest, PublishingUploadsRecordsUnderTheOverlayAndOpensThePublishPage) {
  launchEditor();
  openTemplate();
  typeLine("发布我");
  press("publishBtn");
  EXPECT_FALSE(enabled("publishBtn"));
  EXPECT_EQ(overlay(), "正在保存动画");
  ASSERT_TRUE(advanceUntil([&] { return recorder->recording; }, 20000));
  EXPECT_EQ(overlay(), "视频导出中...0%");
  // Read at the moment recording begins, so it also proves the order: the screenplay is uploaded
  // before the video export starts.
  ASSERT_EQ(service->screenplays().size(), 1u);
  EXPECT_EQ(service->screenplays()[0].token, kToken);
  bool moved = false;
  // At most 720 ticks, so an export that never ends fails the assertion after the loop instead of
  // hanging the run.
  for (int i = 0; i < 24 * 30 && recorder->recording; ++i) {
    recorder->tick();
    if (auto l = LoadingProgress::current(); l && l->text() != "视频导出中...0%") moved = true;
  }
  EXPECT_TRUE(moved) << "the overlay follows the export";
  ASSERT_FALSE(recorder->recording);
  advance(20);
  EXPECT_EQ(overlay(), "");
  ASSERT_EQ(publishes->size(), 1u);
  Value context = publishes->front()->context;
  EXPECT_EQ(context.get("scriptId").toString(), samplegen::FILM_ID);
  EXPECT_EQ(context.get("videoPath").toString(), recorder->videoPath);
  EXPECT_EQ(context.get("token").toString(), kToken);
  // The publish page is handed a callback that closes the editor behind it; until it is called the
  // template screen stays open.
  context.get("clear").call({});
  EXPECT_FALSE(film()->movie());
  EXPECT_EQ(BackManager::instance().length(), 0u);
}

TEST_F(TemplateScreenTest, AFailedPublishOffersRetryOrQuitAndHidingItEnablesPublishingAgain) {
  launchEditor();
  openTemplate();
  typeLine("发布我");
  // The fault is set before the press, so the first save request already meets it.
  server.setFault(service->paths().scriptSave, tools::LoopbackServer::Fault::ServerError);
  press("publishBtn");
  EXPECT_EQ(overlay(), "正在保存动画");
  auto dialog = get<tarvine::Dialog>("failDialog");
  ASSERT_TRUE(advanceUntil([&] { return dialog->isShowing(); }, 20000));
  EXPECT_EQ(overlay(), "");
  EXPECT_EQ(dialog->titleText(), "发布失败是否重试？");
  Value texts = dialog->buttonTexts();
  ASSERT_EQ(texts.length(), 2u);
  EXPECT_EQ(texts.get("0").toString(), "重试");
  EXPECT_EQ(texts.get("1").toString(), "退出编辑");
  // Publishing stays off while the dialog is up and returns only after it has hidden, which takes
  // clock time.
  EXPECT_FALSE(enabled("publishBtn"));
  Value quit = dialog->callBacks().get("1");
  dialog->hide();
  advance(1000);
  EXPECT_TRUE(enabled("publishBtn")) << "enabled again when the dialog has hidden";
  EXPECT_TRUE(quit.isFunction());
}

// "退出编辑" after a failed publish leaves the screen; the film never reached
// the service, so its local draft stays for the next run.
TEST_F(TemplateScreenTest, QuittingAfterAFailedPublishKeepsTheDraft) {
  launchEditor();
  openTemplate();
  typeLine("发布我");
  server.setFault(service->paths().scriptSave, tools::LoopbackServer::Fault::ServerError);
  press("publishBtn");
  auto dialog = get<tarvine::Dialog>("failDialog");
  ASSERT_TRUE(advanceUntil([&] { return dialog->isShowing(); }, 20000));
  ASSERT_TRUE(film()->checkLocal()) << "the unsent film is kept as a local draft";
  advance(1000);  // the sheet has slid in
  // Rows: the title, "重试", "退出编辑" (and the cancel row).
  ASSERT_GE(dialog->column()->numChildren(), 3);
  // Child 2 is the third row, after the title and "重试". The cast is unchecked, so the row count is
  // asserted before it and the text after it, before anything is tapped.
  auto quitRow = std::static_pointer_cast<tarvine::TextButton>(dialog->column()->getChildAt(2));
  ASSERT_EQ(quitRow->textField()->text(), "退出编辑");
  auto b = quitRow->getBounds(nullptr);
  platform::TouchDriver finger(app->sceneGraph()->touchDriver());
  finger.tap(b.x + b.width / 2, b.y + b.height / 2);
  advance(1000);
  EXPECT_FALSE(dialog->isShowing());
  EXPECT_EQ(BackManager::instance().length(), 0u) << "the screen is left";
  EXPECT_EQ(shell().calls.back(), "finishAirActivity");
  EXPECT_TRUE(film()->checkLocal()) << "the draft goes only once its publish has succeeded";
  EXPECT_TRUE(service->screenplays().empty());
}

// The template screen at both profiles, its film open and paused on step 0.
class TemplatePictureTest : public TemplateScreenTest,
                            public ::testing::WithParamInterface<apptest::Profile> {};

TEST_P(TemplatePictureTest, MatchesItsReferencePictures) {
  const apptest::Profile& p = GetParam();
  launchEditor(p.w, p.h, p.dpi);
  openTemplate();
  press("pauseBtn");
  // Pausing and going to step 0 makes the picture independent of how far the film had played.
  film()->gotoAndStop(0);
  advance(500);
  auto picture = app->sceneGraph()->stage()->drawToBitmapData(nullptr, false);
  std::string why;
  const std::string name = std::string("template-screen-") + p.name + ".png";
  // The reference and the test's output share one file name per profile, in separate folders; on a
  // mismatch the text in why is printed with the failure.
  EXPECT_TRUE(platform::matchesReference(
      *picture, std::string(ANIMORA_SOURCE_DIR) + "/app/editing/tests/reference/" + name,
      std::string(ANIMORA_TEST_OUTPUT_DIR) + "/" + name, 24, 0.02, &why))
      << why;
}

// The profile's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Profiles, TemplatePictureTest, ::testing::ValuesIn(apptest::kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
