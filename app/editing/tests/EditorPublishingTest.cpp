// The editing controller leaving the editor: the back dialog, saving to the
// stand-in's film service, retrying a failed upload, publishing (upload,
// then the film recorded by the exporter with the progress overlay) and the
// publish page opened with its context, an export cancelled by back.

#include <gtest/gtest.h>

#include "EditorScreens.h"
#include "engine/widgets/Dialog.h"

namespace {

using kestrova::app::BackManager;
using platform::Value;

class EditorPublishingTest : public edittest::EditorScreens {
 protected:
  std::shared_ptr<tarvine::Dialog> dialog(const char* alias) const { return at<tarvine::Dialog>(alias); }
  // The list is keyed by decimal strings, "0", "1" and so on, so walking the indices keeps the
  // order of the buttons and the result can be compared with a plain vector.
  std::vector<std::string> buttons(const char* alias) const {
    std::vector<std::string> texts;
    Value list = dialog(alias)->buttonTexts();
    for (size_t i = 0; i < list.length(); ++i) texts.push_back(list.get(std::to_string(i)).toString());
    return texts;
  }
  // Buttons are found by text because their index shifts: "保存" is 0 on a new film but 1 once "发布"
  // stands before it. The same index picks the callback, which is fetched before the dialog hides
  // and called after. An unknown text fails the test without stopping it.
  void choose(const char* alias, const std::string& text) {
    auto d = dialog(alias);
    Value list = d->buttonTexts();
    for (size_t i = 0; i < list.length(); ++i)
      if (list.get(std::to_string(i)).toString() == text) {
        Value fn = d->callBacks().get(std::to_string(i));
        d->hide();
        fn.call({});
        return;
      }
    ADD_FAILURE() << "no button " << text;
  }
  // An empty string stands for no overlay at all.
  std::string overlay() const {
    auto l = tarvine::Loading::current();
    return l ? l->text() : std::string();
  }
  void openServiceFilm() {
    service->addFilm(samplegen::FILM_ID);
    openEditor(true);
  }
  std::string idleMode() const { return platform::NativeApplication::nativeApplication()->systemIdleMode(); }
};

TEST_F(EditorPublishingTest, BackOnAnEditedFilmOffersWhatItsLengthAllows) {
  launchEditor();
  struct Row {
    bool withFilm;
    std::vector<std::string> buttons;
  };
  // Both rows run in one launch, so the first has to leave nothing behind: a draft still stored
  // would bring up the resume dialog when the second row opens its film.
  for (const Row& row : {Row{false, {"保存", "不保存"}}, Row{true, {"发布", "保存", "不保存"}}}) {
    SCOPED_TRACE(row.withFilm);
    openEditor(row.withFilm);
    editSubtitle("改动");
    tap("backBtn");
    ASSERT_TRUE(dialog("backDialog")->isShowing());
    EXPECT_EQ(buttons("backDialog"), row.buttons);
    // Leaving without saving drops the draft and closes.
    choose("backDialog", "不保存");
    EXPECT_FALSE(editor()->checkLocal());
    EXPECT_EQ(shell().calls.back(), "finishAirActivity");
    EXPECT_EQ(BackManager::instance().length(), 0u);
  }
}

TEST_F(EditorPublishingTest, SavingUploadsTheFilmUnderTheOverlayThenDropsTheDraftAndCloses) {
  launchEditor();
  openEditor(false);
  editSubtitle("保存我");
  tap("backBtn");
  choose("backDialog", "保存");
  EXPECT_EQ(overlay(), "正在保存动画");
  // The application falling asleep is the sign that the editor has closed; the upload has to be
  // through by then.
  ASSERT_TRUE(advanceUntil([&] { return !app->isAwake(); }, 20000));
  EXPECT_EQ(overlay(), "");
  ASSERT_EQ(service->screenplays().size(), 1u);
  EXPECT_EQ(service->screenplays()[0].token, kToken);
  EXPECT_FALSE(editor()->checkLocal());
  EXPECT_EQ(shell().calls.back(), "finishAirActivity");
}

TEST_F(EditorPublishingTest, AFailedSaveAsksToRetryWithAFreshOverlay) {
  launchEditor();
  openEditor(false);
  editSubtitle("再试");
  // The fault is set before the save starts, so the first upload meets it; it is cleared before
  // "重试", so the second one passes.
  server.setFault(service->paths().scriptSave, tools::LoopbackServer::Fault::ServerError);
  tap("backBtn");
  choose("backDialog", "保存");
  ASSERT_TRUE(advanceUntil([&] { return dialog("failDialog")->isShowing(); }, 20000));
  EXPECT_EQ(overlay(), "");
  EXPECT_EQ(dialog("failDialog")->titleText(), "保存失败是否重试？");
  EXPECT_EQ(buttons("failDialog"), (std::vector<std::string>{"重试", "退出编辑"}));
  // A failed save must not close the editor, or the retry would have no film left to upload.
  EXPECT_TRUE(app->isAwake());
  server.clearFaults();
  choose("failDialog", "重试");
  EXPECT_EQ(overlay(), "正在保存动画");
  ASSERT_TRUE(advanceUntil([&] { return !app->isAwake(); }, 20000));
  EXPECT_FALSE(service->screenplays().empty());
}

TEST_F(EditorPublishingTest, PublishingUploadsRecordsTheFilmAndOpensThePublishPageWithItsContext) {
  launchEditor();
  openServiceFilm();
  ASSERT_TRUE(at<tarvine::Button>("publishBtn")->enabled());
  tap("publishBtn");
  EXPECT_FALSE(at<tarvine::Button>("publishBtn")->enabled());
  EXPECT_EQ(overlay(), "正在保存动画");
  // Recording starts only after the upload, so this one wait covers the whole saving phase.
  ASSERT_TRUE(advanceUntil([&] { return recorder->recording; }, 20000));
  EXPECT_EQ(overlay(), "视频导出中...0%");
  // The draft is already gone when recording begins: the upload drops it, not the finished export.
  EXPECT_FALSE(editor()->checkLocal());
  EXPECT_FALSE(shown("timelineControlPan"));
  // The cap of 720 ticks turns a recording that never ends into a failed assertion below instead
  // of an endless loop. At i = 120 the percentage must have left 0.
  for (int i = 0; i < 24 * 30 && recorder->recording; ++i) {
    recorder->tick();
    if (i == 24 * 5) {
      EXPECT_NE(overlay(), "视频导出中...0%");
    }
  }
  ASSERT_FALSE(recorder->recording);
  advance(20);
  EXPECT_EQ(overlay(), "");
  ASSERT_EQ(publishes->size(), 1u);
  Value context = publishes->front()->context;
  EXPECT_EQ(context.get("scriptId").toString(), samplegen::FILM_ID);
  EXPECT_EQ(context.get("videoPath").toString(), recorder->videoPath);
  EXPECT_EQ(context.get("token").toString(), kToken);
  EXPECT_TRUE(context.get("clear").isFunction());
  EXPECT_EQ(mainScreen()->navigator()->activeScreenID(), kestrova::app::EditorMainScreen::SCREEN_PUBLISH);
  // The page's "clear" empties the editor and pops both entries.
  context.get("clear").call({});
  EXPECT_FALSE(editor()->movie());
  EXPECT_EQ(BackManager::instance().length(), 0u);
}

TEST_F(EditorPublishingTest, BackDuringTheExportOnlyCancelsItAndTheFilmCanBePublishedAgain) {
  launchEditor();
  openServiceFilm();
  tap("publishBtn");
  ASSERT_TRUE(advanceUntil([&] { return recorder->recording; }, 20000));
  recorder->tick();
  // While recording, back goes to the export: the recorder is stopped once and no dialog asks
  // anything.
  tap("backBtn");
  EXPECT_EQ(recorder->stops, 1);
  EXPECT_FALSE(dialog("backDialog")->isShowing());
  advance(20);
  EXPECT_EQ(overlay(), "");
  EXPECT_TRUE(at<tarvine::Button>("publishBtn")->enabled());
  EXPECT_TRUE(publishes->empty());
  EXPECT_TRUE(app->isAwake());
  // With the 20 ms above, 10020 ms have passed since the cancel; a cancelled export must not keep
  // the device awake beyond that.
  advance(10000);
  EXPECT_EQ(idleMode(), platform::NativeApplication::IDLE_MODE_NORMAL);
}

}  // namespace
