// The introduction pages over the editor: shown on the runtime's display
// list when an editor opens while they are due, dropped at their "complete"
// or when the editor is left; the template screen never shows them.

#include <gtest/gtest.h>

#include "EditorScreens.h"
#include "app/shell/IntroduceScreen.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Stage.h"

namespace {

using kestrova::app::IntroduceScreen;

class EditorIntroductionTest : public edittest::EditorScreens {
 protected:
  void SetUp() override {
    EditorScreens::SetUp();
    introductionDue = true;
  }
  bool onNativeStage(const std::shared_ptr<IntroduceScreen>& pages) const {
    auto* graph = platform::SceneGraph::current();
    return pages && graph && graph->nativeStage() && pages->parent() == graph->nativeStage().get();
  }
};

TEST_F(EditorIntroductionTest, DuePagesCoverTheEditorUntilTheyComplete) {
  launchEditor();
  ASSERT_TRUE(IntroduceScreen::isDisplay());
  openEditor(false);
  auto pages = screen()->introduceScreen();
  ASSERT_TRUE(pages);
  EXPECT_TRUE(onNativeStage(pages));
  pages->dispatchEventWith("complete");
  EXPECT_FALSE(screen()->introduceScreen());
  EXPECT_FALSE(pages->parent());
}

TEST_F(EditorIntroductionTest, LeavingTheEditorDropsThePagesAndStillCompletes) {
  launchEditor();
  openEditor(false);
  auto pages = screen()->introduceScreen();
  ASSERT_TRUE(pages);
  screen()->onBack(nullptr);
  EXPECT_FALSE(screen()->introduceScreen());
  EXPECT_FALSE(pages->parent());
  EXPECT_EQ(shell().calls.back(), "finishAirActivity");
}

}  // namespace
