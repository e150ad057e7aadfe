// A scripted editing session: a film built step by step (insert, delete,
// copy, paste, confirm through save, undo of a music change), saved to the
// text the writer rules give, then reloaded as a draft by another editor and
// downloaded from the stand-in by a player: both play the same steps with
// the same trace as the editor that made it.

#include <gtest/gtest.h>

#include "engine/editor/tests/EditorTestSupport.h"
#include "engine/foundation/Base64.h"
#include "engine/player/Operation.h"
#include "engine/player/PlayScript.h"
#include "engine/player/PlayScriptWriter.h"
#include "engine/player/PlayerResult.h"
#include "engine/player/Screenplay.h"

namespace tarvine {
namespace {

using platform::Value;

class EditorSessionTest : public editor_test::EditorFixture {
 protected:
  // Opens the step, shows the line and closes the step into the film.
  static void subtitleStep(Editor& editor, int step, const std::string& line) {
    editor.gotoStep(step);
    editor.changeSubtitle(line, false);
    ASSERT_TRUE(editor.save());
  }
  std::vector<std::string> playAll(const std::shared_ptr<Player>& view) {
    auto shown = trace(view);
    view->gotoAndPlay(0);
    settle(100);
    return *shown;
  }
};

TEST_F(EditorSessionTest, BuildSaveReloadAndPlayTheSameSteps) {
  auto editor = make();
  loadNew(editor);
  subtitleStep(*editor, 0, "第一步");
  subtitleStep(*editor, 1, "第二步");
  subtitleStep(*editor, 2, "第三步");
  ASSERT_EQ(editor->stepTotal(), 4);
  // Copy step 1 and paste it before the last step; insert an empty step and delete it again.
  ASSERT_EQ(editor->copyStep(1), 1);
  ASSERT_EQ(editor->pasteStep(3), 3);
  ASSERT_EQ(editor->insertStep(1), 1);
  editor->gotoStep(1);
  ASSERT_EQ(editor->deleteStep(1), 1);
  // A step rewritten in the middle.
  subtitleStep(*editor, 2, "改过的第三步");
  // A music change taken back.
  editor->changeBgMusic(std::string(samplegen::MUSIC_ID));
  editor->changeBgMusic(std::string("300000000000000000002"));
  Operation::undo(*editor->screenplay());
  ASSERT_TRUE(editor->save());
  ASSERT_EQ(editor->stepTotal(), 5);

  // The text: one line per statement as the writer writes it, then the section.
  const std::string text = editor->textBuffer()->toString();
  EXPECT_EQ(text, PlayScriptWriter::write(*editor->execStack()->items, ""));
  std::vector<std::string> subtitles;
  for (const auto& item : *editor->execStack()->items)
    if (item->object == "Subtitle" && item->fun == "play") subtitles.push_back(item->arg().at(0).toString());
  EXPECT_EQ(subtitles, (std::vector<std::string>{"第一步", "第二步", "改过的第三步", "第二步"}));
  EXPECT_NE(text.find("Subtitle.play(\"" + Base64::encode("改过的第三步") + "\");\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - std::string("finality();\n<Script>\n</Script>\n").size()),
            "finality();\n<Script>\n</Script>\n");
  EXPECT_EQ(editor->getBGMusic(), samplegen::MUSIC_ID);

  const auto made = playAll(editor);
  EXPECT_EQ(made, (std::vector<std::string>{"0:第一步", "1:第二步", "2:改过的第三步", "3:第二步", "4:"}));

  // The draft, reopened by another editor.
  auto reopened = make();
  reopened->loadLocal(tokenHeader());
  settle(600);
  ASSERT_EQ(reopened->stepTotal(), 5);
  EXPECT_EQ(film(*reopened), film(*editor));
  EXPECT_EQ(reopened->getBGMusic(), samplegen::MUSIC_ID);
  EXPECT_EQ(playAll(reopened), made);

  // Uploaded to the stand-in, downloaded and played by a player.
  screenplay_test::Outcomes out;
  editor->upload(out.callback());
  advanceUntil([&] { return !out.codes->empty(); });
  settle(300);
  ASSERT_EQ(*out.codes, std::vector<int>{PlayerResult::OK});
  const std::string id = editor->screenplay()->id().value_or("");
  EXPECT_NE(id, Screenplay::DEFAULT_ID);
  auto player = make<Player>();
  auto events = record(player, {"load.complete", "load.error"});
  player->loadRemote(id, editor->screenplay()->url(), tokenHeader());
  advanceUntil([&] { return !events->empty(); }, 10000);
  ASSERT_EQ(*events, std::vector<std::string>{"load.complete"});
  EXPECT_EQ(film(*player), film(*editor));
  EXPECT_EQ(playAll(player), made);
}

}  // namespace
}  // namespace tarvine
