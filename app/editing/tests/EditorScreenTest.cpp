// The editor screen on the stand-in: opening a new film or a film of the
// service, the resume dialog for a draft, material requests and picks, the
// native finish request, and leaving.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "EditorScreens.h"
#include "engine/assets/StorageManager.h"
#include "engine/player/LocalScriptServer.h"
#include "platform/runtime/SharedObject.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/ProgressEvent.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/Stage.h"

namespace {

using kestrova::app::BackManager;
using kestrova::app::EditorScreen;
using platform::Value;

// Requests go in through the shell as the native side would send them, and the outcome is read
// from the editor, the back stack and the calls the shell received. Sleep and wake of the
// application tell whether the editor is closed or open. Several tests send more than one request
// in a single launch, so what one leaves stored matters to the next.
class EditorScreenTest : public edittest::EditorScreens {
 protected:
  std::shared_ptr<tarvine::Dialog> dialog(const char* alias) const { return at<tarvine::Dialog>(alias); }
  std::vector<std::string> buttons(const char* alias) const {
    std::vector<std::string> texts;
    Value list = dialog(alias)->buttonTexts();
    for (size_t i = 0; i < list.length(); ++i) texts.push_back(list.get(std::to_string(i)).toString());
    return texts;
  }
  // Runs the dialog's n-th action as its button would.
  void choose(const char* alias, size_t n) {
    // The callback is taken before the dialog hides and called after it, so the action runs with
    // the dialog already down. In "addDialog", 0 continues the draft and 1 takes the other choice.
    Value fn = dialog(alias)->callBacks().get(std::to_string(n));
    dialog(alias)->hide();
    fn.call({});
  }
  // A draft of the user: a film edited and saved locally, the editor left by the shell.
  void makeDraft() {
    // The edit alone stores no draft; the shell's finish request does that while closing the
    // editor. The assertion makes sure the editor is really closed before a test sends its next
    // request.
    openEditor(false);
    editSubtitle("草稿");
    shell().send(kFinish, Value::map());
    advance(20);
    ASSERT_FALSE(app->isAwake());
  }
};

TEST_F(EditorScreenTest, ANewFilmOpensOnItsFirstStepWithTheScreenAndItsLayoutOnTheBackStack) {
  launchEditor();
  openEditor(false);
  auto film = editor();
  EXPECT_EQ(tarvine::ConfigInfo::instance()->currentUser, tarvine::Text(user));
  // A new film consists of its empty position alone, so one step is counted and the timeline,
  // which counts from 0, has its maximum at 1 - 1 = 0.
  EXPECT_EQ(film->stepTotal(), 1);
  EXPECT_EQ(film->currentEditStep(), 0);
  auto bar = at<kestrova::app::TimelineEditorBar>("timeline");
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(at<tarvine::Label>("durationText")->text(), "00:00/00:00");
  EXPECT_FALSE(at<tarvine::Button>("confirmBtn")->enabled());
  EXPECT_FALSE(at<tarvine::Button>("publishBtn")->enabled());
  EXPECT_FALSE(shown("transformGroup"));
  ASSERT_EQ(BackManager::instance().length(), 2u);
  EXPECT_EQ(BackManager::instance().top(), layout());
  EXPECT_TRUE(app->isAwake());
}

TEST_F(EditorScreenTest, AFilmOfTheServiceOpensWithItsStepsAndTheLoginHeader) {
  launchEditor();
  openEditor(true);
  auto film = editor();
  EXPECT_EQ(film->stepTotal(), samplegen::FILM_STEPS);
  EXPECT_EQ(at<kestrova::app::TimelineEditorBar>("timeline")->maximum(), samplegen::FILM_STEPS - 1);
  // Stays false when the film's file was never requested, so the expectation below covers both the
  // request and its header. If the file is fetched more than once, the last request decides.
  bool withToken = false;
  for (const auto& r : server.requests())
    if (r.path == "/material/" + samplegen::filmPath(samplegen::FILM_ID)) withToken = r.header("X-TOKEN-ID") == kToken;
  EXPECT_TRUE(withToken);
}

TEST_F(EditorScreenTest, ADraftOfTheUserIsOfferedTwoFramesLaterWithTheRightSecondChoice) {
  launchEditor();
  makeDraft();
  struct Row {
    bool withFilm;
    const char* second;
    int steps;  // after the second choice
  };
  // One draft serves both rows and the final "继续": the second choice opens another film, and
  // leaving that one unedited does not replace the stored draft.
  for (const Row& row : {Row{false, "创建新动画", 1}, Row{true, "打开已选动画", samplegen::FILM_STEPS}}) {
    SCOPED_TRACE(row.second);
    // Sent directly and not through openEditor, which waits for a loaded film; with a draft
    // present nothing loads until the dialog is answered.
    shell().send(kEditor, editorRequest(row.withFilm));
    EXPECT_FALSE(dialog("addDialog")->isShowing());
    advance(100);
    ASSERT_TRUE(dialog("addDialog")->isShowing());
    EXPECT_EQ(dialog("addDialog")->titleText(), "发现有未保存的动画\n是否继续编辑？    ");
    EXPECT_EQ(buttons("addDialog"), (std::vector<std::string>{"继续", row.second}));
    choose("addDialog", 1);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(editor()->stepTotal(), row.steps);
    shell().send(kFinish, Value::map());
    advance(20);
  }
  // "继续" loads the draft, with its subtitle.
  shell().send(kEditor, editorRequest(false));
  advance(100);
  ASSERT_TRUE(dialog("addDialog")->isShowing());
  choose("addDialog", 0);
  ASSERT_TRUE(loaded());
  // Continuing loads the draft but does not use it up: it stays stored while it is edited.
  EXPECT_TRUE(editor()->checkLocal());
  EXPECT_NE(editor()->playScript(), nullptr);
}

// The local cache found damaged where the user's draft lay: the draft
// cannot be rescued, so the editor says so once and opens a new film.
TEST_F(EditorScreenTest, ADraftLostToADamagedCacheIsToldOnceAndANewFilmOpens) {
  launchEditor();
  makeDraft();
  // The stored draft's bytes, then the cache closed and the page holding them damaged.
  const std::string file = platform::SharedObject::getLocal(tarvine::StorageManager::NAME)->filePath();
  const std::string key = tarvine::LocalScriptServer::instance().checkUser(tarvine::Text(user));
  // Both layers have to let go of the file before it is changed on disk; data still held in memory
  // would hide the damage.
  tarvine::StorageManager::resetInstance();
  platform::SharedObject::closeAll();
  std::string stored;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Reads the draft's stored bytes straight from the table, by the key under which the script
    // server files this user.
    sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE member = 'local_script' AND nested = 1 AND key = ?1", -1, &st,
                       nullptr);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW)
      stored.assign(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  // Fails here if no row was found, as the string is then empty. The length also guarantees a full
  // 32-byte sample from the middle: with 65 bytes it runs from 32 to 63.
  ASSERT_GT(stored.size(), 64u);
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The sample locates the draft in the raw file, and its offset gives the page to damage: an
  // offset of 9000 lies in page 2, which starts at byte 8192.
  const size_t at = bytes.find(stored.substr(stored.size() / 2, 32));
  ASSERT_NE(at, std::string::npos);
  // Page 0 holds the SQLite header and the schema; damaging it would make the whole database
  // unreadable and not just the draft.
  ASSERT_GT(at / 4096, 0u);
  {
    // Opening for both reading and writing keeps the file's content, so only the one page is
    // overwritten.
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(at / 4096 * 4096));
    f << std::string(4096, '\xff');
  }
  tarvine::StorageManager::instance().setEnabled(true);  // as the application starts it

  // The second run sends the same request to the same cache: the loss must have been settled in
  // the first, so neither the message nor a resume dialog comes back.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first start" : "second start");
    // Clears the first run's toast, which would otherwise be counted again in the second.
    shell().calls.clear();
    shell().send(kEditor, editorRequest(false));
    advance(100);
    EXPECT_FALSE(dialog("addDialog")->isShowing()) << "no draft to resume";
    const bool told = std::count(shell().calls.begin(), shell().calls.end(), "toast 本地草稿已损坏，无法恢复") > 0;
    EXPECT_EQ(told, run == 0) << "told once";
    ASSERT_TRUE(loaded());
    EXPECT_EQ(editor()->stepTotal(), 1);
    shell().send(kFinish, Value::map());
    advance(20);
  }
}

TEST_F(EditorScreenTest, LeavingBeforeTheResumeDialogShowsLeavesNoDialogBehind) {
  launchEditor();
  makeDraft();
  struct Row {
    const char* name;
    int msBefore;
  };
  // With 0 ms the finish overtakes the dialog that is still due; with 100 ms the dialog is up and
  // has to be taken down.
  for (const Row& row : {Row{"before it shows", 0}, Row{"while it shows", 100}}) {
    SCOPED_TRACE(row.name);
    shell().send(kEditor, editorRequest(false));
    advance(row.msBefore);
    shell().send(kFinish, Value::map());
    // Long enough for a show still pending to fire, so a dialog left behind would be seen here.
    advance(100);
    EXPECT_FALSE(dialog("addDialog")->isShowing());
    EXPECT_FALSE(app->isAwake());
    // Leaving at the question decides nothing, so the draft is kept; the second row depends on it
    // too.
    EXPECT_TRUE(editor()->checkLocal());
  }
}

TEST_F(EditorScreenTest, TheShellsFinishClosesWithoutDialogsKeepsTheEditsAsDraftAndPassesItsData) {
  launchEditor();
  openEditor(false);
  editSubtitle("一句台词");
  ASSERT_TRUE(editor()->isChanged());
  // No draft exists before the finish request, so the one found at the end can only come from it.
  ASSERT_FALSE(editor()->checkLocal());
  const size_t calls = shell().calls.size();
  shell().send(kFinish, Value::map());
  advance(20);
  EXPECT_FALSE(dialog("backDialog")->isShowing());
  EXPECT_FALSE(app->isAwake());
  EXPECT_EQ(shell().calls.size(), calls);  // "isFinish": the shell gets no answer
  EXPECT_EQ(BackManager::instance().length(), 0u);
  EXPECT_TRUE(editor()->checkLocal());
  EXPECT_FALSE(editor()->movie());
}

TEST_F(EditorScreenTest, BackWithoutEditsOrDraftClosesAtOnceAndTellsTheShell) {
  launchEditor();
  // The user is new to this test and nothing was edited, so back has nothing to ask about.
  openEditor(false);
  tap("backBtn");
  EXPECT_FALSE(dialog("backDialog")->isShowing());
  EXPECT_EQ(shell().calls.back(), "finishAirActivity");
  EXPECT_EQ(BackManager::instance().length(), 0u);
}

TEST_F(EditorScreenTest, AFilmThatCannotBeLoadedTakesTheOverlayDownAndShowsTheToast) {
  launchEditor();
  Value data = editorRequest(true);
  // Only the address is exchanged for one the server has no film under; the rest of the request
  // stays valid, so the failure comes from loading.
  data.set("scriptUrl", Value(server.baseUrl() + "/material/no/such/film/c.z"));
  shell().send(kEditor, data);
  // The check for an empty list comes first because back() on an empty vector is undefined.
  ASSERT_TRUE(advanceUntil([&] { return !shell().calls.empty() && shell().calls.back() == "toast 加载失败!"; }, 20000));
  EXPECT_FALSE(tarvine::Loading::current());
  // After a failed load the editor stays open with both back entries in place, so the user can
  // still leave by back.
  EXPECT_TRUE(app->isAwake());
  EXPECT_EQ(BackManager::instance().length(), 2u);
}

TEST_F(EditorScreenTest, APickGetsThePropertiesOfTheRequestForItsKindOnly) {
  launchEditor();
  openEditor(false);
  std::vector<Value> requests;
  auto owner = std::make_shared<platform::EventDispatcher>();
  layout()->addEventListener(EditorScreen::EVENT_REQUEST_MATERIAL,
                             platform::callable_fn<void(platform::Event&)>(owner.get(), [&](platform::Event& e) {
                               requests.push_back(e.data());
                             }));
  // Returns the very map that was dispatched: the editor adds the request's properties to it, and
  // the tests read them from there.
  auto pick = [&](const char* key) {
    Value data = Value::map({{"key", Value(key)}});
    layout()->dispatchEventWith(EditorScreen::EVENT_ADD_MATERIAL, false, data);
    return data;
  };
  screen()->requestMaterialHandler(
      Value::map({{"type", Value("93")}, {"objectId", Value("200000000000000000001")}, {"alias", Value("B1")}}));
  // Same type as the request before, so it takes its place: from here on a pick of this kind
  // belongs to B2.
  screen()->requestMaterialHandler(
      Value::map({{"type", Value("93")}, {"objectId", Value("200000000000000000002")}, {"alias", Value("B2")}}));
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].get("alias").toString(), "B2");
  // The second request's properties go with every action picked for it.
  for (int i = 0; i < 2; ++i) {
    // Picked twice because a pick does not use the request up.
    Value action = pick(samplegen::LOOPED_ACTION_ID);
    EXPECT_EQ(action.get("alias").toString(), "B2");
    EXPECT_EQ(action.get("objectId").toString(), "200000000000000000002");
  }
  // A character picked later is added as itself, not as B2's action or replacement.
  Value character = pick(samplegen::CHARACTER_IDS[0]);
  EXPECT_TRUE(character.get("alias").isUndefined());
  EXPECT_TRUE(character.get("objectId").isUndefined());
  // The editor's own request (the integer 23) counts as its text.
  screen()->requestMaterialHandler(Value::map({{"type", Value(23)}, {"alias", Value("S1")}}));
  // The key starts with 23 like the requested type, and the type came as a number, so the alias is
  // found only if number and text are treated alike.
  EXPECT_EQ(pick("230000000000000000009").get("alias").toString(), "S1");
}

}  // namespace

namespace {

using apptest::Profile;

// Runs once for each profile, which sets the screen's size and density and names the picture
// files.
class EditorPictureTest : public edittest::EditorScreens, public ::testing::WithParamInterface<Profile> {};

// The sample film open on its third step with a character selected (the
// tool column and the depth slider in) and the step tool panel over the thumb.
TEST_P(EditorPictureTest, MatchesItsReferencePicture) {
  const Profile& p = GetParam();
  launchEditor(p.w, p.h, p.dpi);
  openEditor(true);
  auto bar = at<kestrova::app::TimelineEditorBar>("timeline");
  // The end of a drag is what opens a step, so the event is sent without a finger; value 2 is the
  // third step, counted from 0.
  tarvine::ProgressEvent end(tarvine::ProgressEvent::PROGRESS_END, false, 2, bar->maximum());
  bar->dispatchEvent(end);
  layout()->dispatchEventWith("addMaterial", false,
                              platform::Value::map({{"key", platform::Value(samplegen::CHARACTER_IDS[1])}}));
  // The character loads in the background and is selected afterwards; drawing earlier would miss
  // the tool column.
  ASSERT_TRUE(advanceUntil([&] { return editor()->pendingMaterialLoads() == 0 && editor()->selected(); }, 20000));
  // The wait has an upper limit as well: the step tool panel hides two seconds after its latest
  // show and belongs in the picture.
  advance(1600);  // the tools have slid in, the facing arrow has faded
  auto picture = app->sceneGraph()->stage()->drawToBitmapData(nullptr, false);
  // Receives the reason for a mismatch, printed with the failure.
  std::string why;
  EXPECT_TRUE(platform::matchesReference(
      *picture, std::string(ANIMORA_SOURCE_DIR) + "/app/editing/tests/reference/editor-" + p.name + ".png",
      std::string(ANIMORA_TEST_OUTPUT_DIR) + "/editor-" + p.name + ".png", 24, 0.01, &why))
      << why;
}

// The profile's name becomes part of the test's name, so names must be unique and made of
// characters googletest accepts.
INSTANTIATE_TEST_SUITE_P(Profiles, EditorPictureTest, ::testing::ValuesIn(apptest::kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
