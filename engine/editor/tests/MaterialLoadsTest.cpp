// The material loads on a new film: each load announces its begin and its
// complete once, whatever its end (put into the open step, missing, cancelled
// by the editor's clear), says why it added nothing, and leaves no load
// under way.

#include "engine/editor/tests/EditorStageFixture.h"

namespace editortest {

using platform::Value;
using tarvine::Editor;
using tarvine::Player;

class MaterialLoadsTest : public EditorStage {
 protected:
  std::vector<std::string> seen() const {
    std::vector<std::string> out;
    for (auto& e : events) {
      if (e.type == Player::EVENT_TYPE_LOAD_SOURCE_BEGIN) out.emplace_back("begin");
      if (e.type == Player::EVENT_TYPE_LOAD_SOURCE_COMPLETE) out.emplace_back("complete");
      if (e.type == Editor::EVENT_TYPE_LOAD_SOURCE_ERROR)
        out.push_back("error " + e.data.get("reason").toString());
    }
    return out;
  }
};

TEST_F(MaterialLoadsTest, EachLoadIsAnnouncedOnceWhateverItsEnd) {
  // A character: put into the scene and the open record, an edit.
  ASSERT_TRUE(add(sg::CHARACTER_IDS[0]));
  EXPECT_EQ(seen(), (std::vector<std::string>{"begin", "complete"}));
  auto c = selectedBundle();
  ASSERT_TRUE(c);
  EXPECT_TRUE(openRecord(c->alias()));
  EXPECT_GE(edits, 1);
  EXPECT_EQ(editor->pendingMaterialLoads(), 0u);

  // A material the server does not have: nothing added, the reason said.
  events.clear();
  edits = 0;
  const size_t statementsBefore = editor->execStackTem().items->size();
  ASSERT_TRUE(add("200000000000000000099"));
  EXPECT_EQ(seen(), (std::vector<std::string>{"begin", "complete",
                                              std::string("error ") + Editor::LOAD_ERROR_FAILED}));
  EXPECT_EQ(editor->execStackTem().items->size(), statementsBefore);
  EXPECT_EQ(edits, 0);

  // A load under way when the editor is cleared: closed as cancelled.
  events.clear();
  editor->addMaterial(sg::CHARACTER_IDS[1], Value::map());
  EXPECT_EQ(editor->pendingMaterialLoads(), 1u);
  editor->clear();
  EXPECT_EQ(editor->pendingMaterialLoads(), 0u);
  EXPECT_EQ(seen(), (std::vector<std::string>{"begin", "complete",
                                              std::string("error ") + Editor::LOAD_ERROR_CANCELLED}));
  settle();
  EXPECT_EQ(seen().size(), 3u);  // nothing more when its reply comes
}

}  // namespace editortest
