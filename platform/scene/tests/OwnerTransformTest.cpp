// Transforms composed by an owner (the matrix stands until a transform
// property is set) and text fields whose box follows their text.

#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"
#include "platform/scene/Quad.h"
#include "platform/scene/Stage.h"
#include "platform/scene/TextField.h"

using namespace platform;

namespace {

// The matrix doubles the 10 by 10 quad and moves it to (50, 60), so it covers x 50 to 70 and y 60
// to 80. The properties keep their own values meanwhile.
TEST(OwnerTransformTest, AnOverriddenMatrixDrawsAndHitsUntilAPropertyIsSet) {
  RunLoop::main().reset();
  RunLoop::main().useManualClock();
  auto stage = std::make_shared<Stage>(200, 200);
  stage->stop();
  auto quad = std::make_shared<Quad>(10, 10, 0xff0000);
  stage->addChild(quad);
  quad->overrideTransformationMatrix(Matrix(2, 0, 0, 2, 50, 60));
  EXPECT_EQ(quad->x(), 0);
  EXPECT_EQ(quad->y(), 0);
  EXPECT_EQ(quad->scaleX(), 1);
  EXPECT_EQ(quad->transformationMatrix(), Matrix(2, 0, 0, 2, 50, 60));
  EXPECT_EQ(stage->hitTest({65, 75}, true), quad.get());
  EXPECT_EQ(quad->getBounds(stage.get()), Rectangle(50, 60, 20, 20));
  auto frame = stage->drawToBitmapData(nullptr, true);
  EXPECT_EQ(frame->getPixel32(55, 65), 0xFFFF0000u);
  // A zero alpha byte shows that nothing was painted away from the quad.
  EXPECT_EQ(frame->getPixel32(5, 5) >> 24, 0u);
  // Setting x discards the whole override, not just its x part: scale is back to 1 and y to 0.
  quad->setX(5);  // a property: the matrix comes from the properties again
  EXPECT_EQ(quad->transformationMatrix(), Matrix(1, 0, 0, 1, 5, 0));
  RunLoop::main().reset();
}

// Each direction frees one side of the box and leaves the other at its given size.
TEST(OwnerTransformTest, AutoSizeMakesTheBoxFollowTheText) {
  TextField tf(50, 20, "a line of text that is long", "Verdana", 16);
  EXPECT_EQ(tf.autoSize(), "none");
  EXPECT_EQ(tf.width(), 50);
  tf.setAutoSize("horizontal");
  double wide = tf.width();
  EXPECT_GT(wide, 150);
  EXPECT_EQ(tf.height(), 20);
  tf.setAutoSize("vertical");
  // The width given at construction is kept while the box follows the text, so it returns here and
  // again under "none".
  EXPECT_EQ(tf.width(), 50);
  EXPECT_GT(tf.height(), 40);  // wrapped onto several lines
  tf.setAutoSize("bothDirections");
  // With both sides free the text no longer wraps, so the width equals the horizontal case.
  EXPECT_EQ(tf.width(), wide);
  EXPECT_LT(tf.height(), 40);
  EXPECT_EQ(tf.getBounds(&tf).width, wide);
  tf.setAutoSize("none");
  EXPECT_EQ(tf.width(), 50);
  EXPECT_TRUE(tf.kerning());
  EXPECT_FALSE(tf.batchable());
  tf.setProperty("batchable", Value(true));
  tf.setProperty("kerning", Value(false));
  EXPECT_TRUE(tf.batchable());
  EXPECT_FALSE(tf.kerning());
}

}  // namespace
