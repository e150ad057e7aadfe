// The editor against the running stand-in: a new film, steps opened and
// closed, saving (the exact text, the draft, every failure leaving the
// draft as it was), voice-over, music and subtitles, uploads and their result
// codes, and completions that arrive after the film was cleared.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/assets/AssetManager.h"
#include "engine/assets/ResUtils.h"
#include "engine/editor/StepList.h"
#include "engine/editor/tests/EditorTestSupport.h"
#include "engine/foundation/Json.h"
#include "engine/foundation/MathUtil.h"
#include "engine/foundation/StringUtil.h"
#include "engine/player/Movie.h"
#include "engine/player/Operation.h"
#include "engine/player/PlayScript.h"
#include "engine/player/PlayerResult.h"
#include "engine/rig/MxScene.h"

namespace tarvine {
namespace {

using platform::Value;

class EditorTest : public editor_test::EditorFixture {};

TEST_F(EditorTest, ANewFilmHasOneEmptyStepTheSubtitleSettingAndFinality) {
  auto editor = make();
  auto events = record(editor, {"load.begin", "load.complete", "load.error"});
  EXPECT_FALSE(editor->isFilmOpen());
  editor->loadNew(tokenHeader());
  EXPECT_EQ(*events, std::vector<std::string>{"load.begin"});
  settle(90);
  EXPECT_EQ(*events, std::vector<std::string>{"load.begin"});
  // Built, but not open until its "load.complete" went out.
  EXPECT_FALSE(editor->isFilmOpen());
  settle(100);
  EXPECT_EQ(*events, (std::vector<std::string>{"load.begin", "load.complete"}));
  EXPECT_TRUE(editor->isFilmOpen());
  EXPECT_EQ(editor->editCount(), 0);

  EXPECT_EQ(editor->steps(), std::vector<int>{0});
  auto statements = film(*editor);
  ASSERT_EQ(statements.size(), 3u);
  EXPECT_EQ(statements[1], "0|~|Subtitle|setting|~|[\"simhei\",30,16777215,80]");
  EXPECT_EQ(statements[2], "0|~|~|finality|~|[]");
  ASSERT_TRUE(editor->scene());
  EXPECT_EQ(editor->scene()->backgroundColor(), 0xEAEDF1u);
  EXPECT_FALSE(editor->isEmpty());
  EXPECT_FALSE(editor->hasEdited());

  // Saved at once: the step line, the subtitle setting, finality, an empty script section.
  ASSERT_TRUE(editor->save());
  auto step = editor->execStack()->getItemByIndex(0)->arg().at(0).as<StepItemInfo>();
  EXPECT_EQ(editor->textBuffer()->toString(), "S=" + Json::encode(step->toJSON()) +
                                                  ";\n"
                                                  "Subtitle.setting(\"simhei\",30,16777215,80);\n"
                                                  "finality();\n"
                                                  "<Script>\n</Script>\n");
  EXPECT_TRUE(editor->screenplay()->sourceList()->getSources().empty());
  EXPECT_TRUE(editor->checkLocal());
  // Saving again without changes writes the same text.
  const std::string text = editor->textBuffer()->toString();
  ASSERT_TRUE(editor->save());
  EXPECT_EQ(editor->textBuffer()->toString(), text);
}

TEST_F(EditorTest, LoadCompletionsAfterClearAreDropped) {
  auto editor = make();
  auto events = record(editor, {"load.complete", "load.error"});
  editor->loadNew(tokenHeader());
  settle(50);
  editor->clear();
  settle(300);
  EXPECT_TRUE(events->empty());
  EXPECT_FALSE(editor->isFilmOpen());

  // A draft load cleared before its completion: nothing arrives, nothing is built.
  loadNew(editor);
  ASSERT_TRUE(editor->save());
  editor->clear();
  events->clear();
  editor->loadLocal(tokenHeader());
  editor->clear();
  settle(600);
  EXPECT_TRUE(events->empty());
  EXPECT_EQ(editor->movie(), nullptr);
  EXPECT_EQ(editor->stepTotal(), 0);
}

TEST_F(EditorTest, ADraftReloadsAndAMissingOneFails) {
  auto editor = make();
  auto events = record(editor, {"load.begin", "load.complete", "load.error"});
  editor->loadLocal(tokenHeader());
  settle(600);
  EXPECT_EQ(*events, std::vector<std::string>{"load.error"});

  loadNew(editor);
  editor->gotoStep(0);
  editor->changeSubtitle("第一步", false);
  ASSERT_TRUE(editor->save());
  const auto saved = film(*editor);
  editor->clear();
  events->clear();
  editor->loadLocal(tokenHeader());
  EXPECT_TRUE(editor->isLoading());
  settle(600);
  EXPECT_EQ(*events, std::vector<std::string>{"load.complete"});
  EXPECT_EQ(film(*editor), saved);
  EXPECT_EQ(editor->stepTotal(), 2);
}

TEST_F(EditorTest, ConfirmAppendsUpdatesAndKeepsTheOpenStepsLongestDelay) {
  auto editor = make();
  loadNew(editor);
  auto notes = record(editor, {"notify"});
  editor->gotoStep(0);
  editor->changeSubtitle("一", false);
  EXPECT_EQ(editor->currentStepStatus(), StepItemInfo::STATUS_UPDATED);
  EXPECT_TRUE(editor->isChanged());
  ASSERT_TRUE(editor->save());
  EXPECT_NE(std::find(notes->begin(), notes->end(), "notify:step.append"), notes->end());
  ASSERT_EQ(editor->stepTotal(), 2);
  StepList steps(*editor->execStack(), const_cast<std::vector<int>&>(editor->steps()));
  EXPECT_EQ(steps.record(0)->status, StepItemInfo::STATUS_NORMAL);
  EXPECT_EQ(steps.record(1)->status, StepItemInfo::STATUS_NONE);
  EXPECT_EQ(editor->execStack()->getlastItem()->fun, "finality");
  // A second save confirms nothing.
  ASSERT_TRUE(editor->save());
  EXPECT_EQ(editor->stepTotal(), 2);

  // Step 0 rewritten with two timed statements: the open step lasts 2 s, and so does the written step.
  editor->gotoStep(0);
  editor->camera()->setSpeed(1);
  editor->onCameraMoved();
  auto longer = std::make_shared<PlayScriptItem>();
  longer->object = "Subtitle";
  longer->fun = "play";
  longer->setArg(Value::array({"二"}));
  longer->delay = 2;
  const_cast<ScriptItems&>(editor->execStackTem()).appendItem(longer);
  EXPECT_EQ(editor->currentStepTemDealy(), 2);
  EXPECT_EQ(editor->getStepTimeLength(0), 2);
  EXPECT_EQ(editor->scriptLength(), 2);
  ASSERT_TRUE(editor->save());
  EXPECT_EQ(editor->getStepTimeLength(0), 2);
  EXPECT_EQ(editor->screenplay()->totalTime(), 2);
  EXPECT_EQ(editor->stepTotal(), 2);
}

TEST_F(EditorTest, StepOperations) {
  auto editor = make();
  loadNew(editor);
  EXPECT_EQ(editor->copyStep(0), -1);
  EXPECT_THROW(editor->deleteStep(0), std::out_of_range);
  for (const char* line : {"一", "二", "三"}) {
    editor->gotoStep(editor->stepMax());
    editor->changeSubtitle(line, false);
    ASSERT_TRUE(editor->save());
  }
  ASSERT_EQ(editor->stepTotal(), 4);
  EXPECT_EQ(editor->copyStep(1), 1);
  EXPECT_EQ(editor->cacheScriptItems().size(), 3u);  // S(1), its subtitle, S(2)
  EXPECT_EQ(editor->pasteStep(3), 3);                 // before the last step
  EXPECT_EQ(editor->stepTotal(), 5);
  EXPECT_EQ(editor->insertStep(1), 1);
  EXPECT_EQ(editor->insertStep(2), 1);  // next to an empty step: reused
  EXPECT_EQ(editor->pasteStep(1), 1);   // fills it
  EXPECT_EQ(editor->stepTotal(), 6);
  editor->gotoStep(0);
  EXPECT_EQ(editor->deleteStep(0), 0);
  EXPECT_EQ(editor->stepTotal(), 5);
  ASSERT_TRUE(editor->save());

  auto shown = trace(editor);
  editor->gotoAndPlay(0);
  settle(100);
  EXPECT_EQ(*shown, (std::vector<std::string>{"0:二", "1:二", "2:三", "3:二", "4:"}));
}

TEST_F(EditorTest, SaveFailuresLeaveTheFilmAndTheDraftAsTheyWere) {
  auto editor = make();
  loadNew(editor);
  editor->gotoStep(0);
  editor->changeSubtitle("好", false);
  ASSERT_TRUE(editor->save());
  const std::string stored = draft();
  const auto statements = film(*editor);
  const std::string text = editor->textBuffer()->toString();

  // A camera move with a NaN: the open step cannot be written, nothing is closed.
  editor->gotoStep(0);
  editor->camera()->setSpeed(std::nan(""));
  editor->onCameraMoved();
  EXPECT_FALSE(editor->save());
  EXPECT_EQ(draft(), stored);
  EXPECT_EQ(film(*editor), statements);
  EXPECT_EQ(editor->textBuffer()->toString(), text);
  EXPECT_EQ(editor->currentStepStatus(), StepItemInfo::STATUS_UPDATED);  // still open, still changed

  // Upload after a refused save: 1003, nothing sent.
  screenplay_test::Outcomes out;
  editor->upload(out.callback());
  EXPECT_TRUE(out.codes->empty());
  settle(100);
  EXPECT_EQ(*out.codes, std::vector<int>{PlayerResult::UPLOAD_SCRIPT_ERROR});
  EXPECT_TRUE(service->screenplays().empty());

  // A statement the writer refuses, already in the film: the save fails after closing, the draft stays.
  editor->gotoStep(0);
  auto bad = std::make_shared<PlayScriptItem>();
  bad->object = "B;1";
  bad->fun = "play";
  editor->execStack()->insertItem(editor->execStack()->length() - 1, bad);
  EXPECT_FALSE(editor->save());
  EXPECT_EQ(draft(), stored);
  EXPECT_EQ(editor->textBuffer()->toString(), text);
}

TEST_F(EditorTest, SaveIsRefusedDuringASaveAndDuringADraftLoad) {
  auto editor = make();
  loadNew(editor);
  ASSERT_TRUE(editor->save());
  const std::string stored = draft();

  // An edit listener that saves on every edit: refused while the save runs.
  auto results = std::make_shared<std::vector<bool>>();
  std::weak_ptr<Editor> weak = editor;
  auto owner = std::make_shared<int>(0);
  editor->addEditListener(platform::callable_fn(owner, [results, weak](const platform::ValueList&) {
    if (auto e = weak.lock()) results->push_back(e->save());
  }));
  ASSERT_TRUE(editor->save());
  EXPECT_FALSE(results->empty());
  for (bool r : *results) EXPECT_FALSE(r);

  // While the draft loads no save runs: the stored draft is not replaced.
  editor->clear();
  editor->loadLocal(tokenHeader());
  EXPECT_FALSE(editor->save());
  EXPECT_EQ(draft(), stored);
  settle(600);
  EXPECT_FALSE(editor->isLoading());
}

TEST_F(EditorTest, AVoiceOverStaysPendingUntilSavedOrCancelled) {
  auto editor = make();
  loadNew(editor);
  // A recorded voice-over: the sample voice-over's MP3 under an id of its own.
  const std::string dub = "A00000000000000000077";
  std::ifstream in(samplegen::materialRoot() + "/" +
                       samplegen::voiceOverPath(samplegen::FILM_ID, samplegen::VOICE_OVER_ID),
                   std::ios::binary);
  const std::string mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(mp3.empty());
  editor->assetsManager()->addSoundByteArray(ResUtils::getDubFullName(dub), platform::ByteArray::fromString(mp3));
  auto edits = std::make_shared<int>(0);
  auto owner = std::make_shared<int>(0);
  editor->addEditListener(
      platform::callable_fn(owner, [edits](const platform::ValueList&) {
        ++*edits;
      }));

  editor->changeDub(dub);
  EXPECT_TRUE(editor->isDubChanging());
  EXPECT_TRUE(editor->isChanged());
  EXPECT_EQ(*edits, 1);
  // Opening a step or playing keeps it.
  editor->gotoStep(0);
  editor->play();
  EXPECT_TRUE(editor->isDubChanging());
  // Cancelled: the film's voice-over is unchanged.
  editor->cancelAudioRecord();
  EXPECT_FALSE(editor->isDubChanging());
  EXPECT_FALSE(editor->getDub().has_value() && !editor->getDub()->empty());

  editor->changeDub(dub);
  ASSERT_TRUE(editor->save());
  EXPECT_FALSE(editor->isDubChanging());
  EXPECT_EQ(editor->getDub(), dub);
  // The draft carries the voice-over.
  auto other = make();
  other->loadLocal(tokenHeader());
  settle(600);
  EXPECT_EQ(other->getDub(), dub);
  auto bytes = other->assetsManager()->getSoundByteArray(ResUtils::getDubFullName(dub));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->toString(), mp3);
}

TEST_F(EditorTest, MusicChangesAreEditsAndCanBeUndone) {
  auto editor = make();
  loadNew(editor);
  auto edits = std::make_shared<int>(0);
  auto owner = std::make_shared<int>(0);
  editor->addEditListener(
      platform::callable_fn(owner, [edits](const platform::ValueList&) {
        ++*edits;
      }));
  const int before = editor->editCount();
  editor->changeBgMusic(std::string(samplegen::MUSIC_ID));
  EXPECT_TRUE(editor->hasEdited());
  EXPECT_EQ(*edits, 1);
  EXPECT_EQ(editor->editCount(), before + 1);  // counted as the listeners are told
  EXPECT_EQ(editor->getBGMusic(), samplegen::MUSIC_ID);
  editor->changeBgMusic(std::string("300000000000000000002"));
  Operation::undo(*editor->screenplay());
  EXPECT_EQ(editor->getBGMusic(), samplegen::MUSIC_ID);
  ASSERT_TRUE(editor->save());
  auto other = make();
  other->loadLocal(tokenHeader());
  settle(600);
  EXPECT_EQ(other->getBGMusic(), samplegen::MUSIC_ID);
}

TEST_F(EditorTest, SubtitlesAreStoredInTheOpenStepAndInTheFilm) {
  auto editor = make();
  loadNew(editor);
  // The last step of a new film has no statements of its own in the buffer.
  editor->gotoStep(0);
  EXPECT_EQ(editor->execStackTem().length(), 0);
  editor->changeSubtitle("一", false);
  editor->changeSubtitle("二", false);
  ASSERT_EQ(editor->execStackTem().length(), 1);
  EXPECT_EQ(editor->execStackTem().getItemByIndex(0)->arg().at(0).toString(), "二");
  EXPECT_EQ(editor->subtitle()->text(), "二");
  ASSERT_TRUE(editor->save());

  // With autoSave the film's own statements of the current step change.
  editor->gotoAndStop(0);
  editor->changeSubtitle("三", true);
  editor->gotoAndStop(1);
  editor->changeSubtitle("四", true);
  ASSERT_TRUE(editor->save());
  PlayScript back(editor->textBuffer()->toString());
  int subtitles = 0;
  for (const auto& item : *back.loadStack())
    if (item->object == "Subtitle" && item->fun == "play") ++subtitles;
  EXPECT_EQ(subtitles, 2);
  EXPECT_EQ(back.loadStack()->back()->fun, "finality");
  auto shown = trace(editor);
  editor->gotoAndPlay(0);
  settle(50);
  EXPECT_EQ(*shown, (std::vector<std::string>{"0:三", "1:四"}));
}

TEST_F(EditorTest, UploadsToTheStandInAndReportsEachFailure) {
  auto editor = make();
  loadNew(editor);
  editor->gotoStep(0);
  editor->changeSubtitle("发布", false);
  screenplay_test::Outcomes ok;
  editor->upload(ok.callback());
  advanceUntil([&] { return !ok.codes->empty(); });
  settle(300);
  EXPECT_EQ(*ok.codes, std::vector<int>{PlayerResult::OK});
  ASSERT_EQ(service->screenplays().size(), 1u);
  EXPECT_EQ(service->screenplays()[0].token, screenplay_test::kToken);

  struct Case {
    std::string route;
    tools::LoopbackServer::Fault fault;
    int code;
  };
  for (const Case& c : {Case{service->paths().createScript, tools::LoopbackServer::Fault::ServerError, 10},
                        Case{service->paths().scriptSave, tools::LoopbackServer::Fault::Empty, 1002},
                        Case{service->paths().scriptSave, tools::LoopbackServer::Fault::NotFound, 1003}}) {
    SCOPED_TRACE(c.route);
    auto fresh = make();
    loadNew(fresh);
    server.clearFaults();
    server.setFault(c.route, c.fault);
    screenplay_test::Outcomes out;
    fresh->upload(out.callback());
    advanceUntil([&] { return !out.codes->empty(); });
    settle(300);
    EXPECT_EQ(*out.codes, std::vector<int>{c.code});
  }
  server.clearFaults();
}

TEST_F(EditorTest, ACameraMoveIsOneStatementPerOpenStepAndEndsAFollow) {
  auto editor = make();
  loadNew(editor);
  editor->gotoStep(0);
  auto follow = std::make_shared<PlayScriptItem>();
  follow->object = "Camera";
  follow->fun = "follow";
  follow->setArg(Value::array({"{B1}"}));
  const_cast<ScriptItems&>(editor->execStackTem()).appendItem(follow);
  editor->camera()->moveTo(0.25, 0.5, 0, 0);
  editor->camera()->setSpeed(1.5);
  editor->onCameraMoved();
  editor->camera()->moveTo(0.5, 0.5, 0, 0);
  editor->camera()->setSpeed(1.5);  // a move sets the camera's speed
  editor->onCameraMoved();
  ASSERT_EQ(editor->execStackTem().length(), 1);
  auto move = editor->execStackTem().getItemByIndex(0);
  EXPECT_EQ(move->fun, "moveTo");
  EXPECT_EQ(move->delay, 1.5);
  EXPECT_DOUBLE_EQ(move->arg().at(0).toNumber(), editor->camera()->x() / MxGlobal::sceneWidth);
  EXPECT_EQ(move->arg().at(3).toNumber(), 1.5);
  EXPECT_EQ(editor->currentStepStatus(), StepItemInfo::STATUS_UPDATED);
  EXPECT_EQ(editor->execStepItemSnapshotInfoTem()->snapshotCamera->x,
            MathUtil::floor(editor->camera()->x() / MxGlobal::sceneWidth, 10000));
  // Closed into the film: the step lasts as long as the move.
  ASSERT_TRUE(editor->save());
  EXPECT_EQ(editor->getStepTimeLength(0), 1.5);
}

}  // namespace
}  // namespace tarvine
