// Layout XML nesting is bounded while building, so a hostile layout cannot
// exhaust the stack.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/layout/UITemplate.h"
#include "engine/layout/tests/LayoutStage.h"

namespace {

using tarvine::UITemplate;

// Wraps depth groups around one aliased group, which makes depth + 1 levels in all.
std::string nestedGroups(int depth) {
  std::string xml = "<screen>";
  for (int i = 0; i < depth; ++i) xml += "<Group>";
  xml += "<Group alias='deepest'/>";
  for (int i = 0; i < depth; ++i) xml += "</Group>";
  return xml + "</screen>";
}

class LayoutDepthTest : public LayoutStage {
 protected:
  void TearDown() override {
    // Null until build() has run. After a refused layout the screen is already disposed, so
    // dispose has to bear a second call.
    if (screen) screen->dispose();
    LayoutStage::TearDown();
  }
  void build(const std::string& xml) {
    auto profile = std::make_shared<tarvine::Dimen>();
    profile->rx = 1080;
    profile->ry = 1920;
    // Stored before the layout is built, so the member is set even when building throws.
    screen = std::make_shared<UITemplate>(profile);
    screen->setLayout(platform::XML::parse(xml));
    stage->addChild(screen);
  }
  std::shared_ptr<UITemplate> screen;
};

TEST_F(LayoutDepthTest, NestingUpToTheLimitBuilds) {
  // 63 wrappers and the aliased group make 64 levels, the most allowed.
  build(nestedGroups(UITemplate::kMaxLayoutDepth - 1));
  ASSERT_TRUE(screen->findViewByAlias("deepest"));
  // Counts the groups from the deepest view upwards, stopping before the screen itself.
  int levels = 0;
  for (auto* v = static_cast<platform::DisplayObject*>(screen->findViewByAlias("deepest").get());
       v && v != screen.get(); v = v->parent())
    if (dynamic_cast<tarvine::Group*>(v)) ++levels;
  EXPECT_EQ(levels, UITemplate::kMaxLayoutDepth);
}

TEST_F(LayoutDepthTest, DeeperNestingIsRefusedWithAClearError) {
  // 64 wrappers make 65 levels, one too many; 20000 must end in the same error.
  for (int depth : {UITemplate::kMaxLayoutDepth, 20000}) {
    try {
      build(nestedGroups(depth));
      ADD_FAILURE() << depth << " levels built";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Invalid layout: views nested deeper than 64 levels");
    }
    EXPECT_FALSE(screen->findViewByAlias("deepest"));
    screen->dispose();
  }
}

}  // namespace
