// The step bar: dots per step along the usable track (capped at 0.9 of it),
// the last with a plus, the buoy on the open step, the changed look, the
// rebuild when steps come and go, taps reporting whole steps, and disposal.

#include <gtest/gtest.h>

#include <cmath>

#include "app/editing/TimelineEditorBar.h"
#include "engine/widgets/tests/WidgetStage.h"

namespace {

using kestrova::app::TimelineEditorBar;
using tarvine::ProgressEvent;

class TimelineEditorBarTest : public widgettest::WidgetStage {
 protected:
  // A bar whose track is 1000 pixels (2 of padding at each end), 30 a step.
  std::shared_ptr<TimelineEditorBar> bar(int maximum, double value = 0) {
    auto b = std::make_shared<TimelineEditorBar>();
    b->setUnit(30);
    b->setMaximum(maximum);
    b->setValue(value);
    b->setUnitColor(0x888888);
    b->setBuoyChangedColor(0xFF0000);
    return place(b, 20, 900, 1004, 96);
  }
  static double centre(const platform::DisplayObjectRef& o) { return o->x() + o->width() / 2; }
};

TEST_F(TimelineEditorBarTest, DotsSitOnTheStepsOfTheUsableTrackAndTheBuoyOnTheOpenStep) {
  struct Row {
    int maximum;
    double available, diameter;
  };
  // 0..4: 120 of 1000 wanted and given; 0..99: 2970 wanted, capped to 900.
  for (const Row& row : {Row{4, 120, 30}, Row{99, 900, 9}}) {
    SCOPED_TRACE(row.maximum);
    auto b = bar(row.maximum, 2);
    EXPECT_EQ(b->slideSkin()->width(), 1000);
    EXPECT_EQ(b->availableSkin()->width(), row.available);
    EXPECT_EQ(b->unitDiameter(), row.diameter);
    ASSERT_EQ(b->unitSkinArray().size(), static_cast<size_t>(row.maximum + 1));
    for (int i = 0; i <= row.maximum; ++i) {
      const auto& dot = b->unitSkinArray()[i];
      EXPECT_DOUBLE_EQ(centre(dot), row.available * i / row.maximum) << i;
      EXPECT_EQ(dot->texture(), i == row.maximum ? b->unitSkinAddTexture() : b->unitSkinTexture()) << i;
      // Above the track and the two segments, below the buoy.
      EXPECT_EQ(b->slideGroup()->getChildIndex(dot.get()), 3 + i);
    }
    EXPECT_EQ(b->slideGroup()->getChildIndex(b->buoySkin().get()), row.maximum + 4);
    EXPECT_DOUBLE_EQ(centre(b->buoySkin()), row.available * 2 / row.maximum);
    EXPECT_FALSE(b->usedSkin()->visible());
    b->removeFromParent(true);
  }
}

TEST_F(TimelineEditorBarTest, ASingleStepShowsOnePlusDotAsWideAsAUnitAtTheStart) {
  auto b = bar(0);
  ASSERT_EQ(b->unitSkinArray().size(), 1u);
  EXPECT_EQ(b->unitDiameter(), 30);
  EXPECT_EQ(b->unitSkinArray()[0]->texture(), b->unitSkinAddTexture());
  EXPECT_DOUBLE_EQ(centre(b->unitSkinArray()[0]), 0);
}

TEST_F(TimelineEditorBarTest, AnAddedStepReplacesTheDotsAndMovesThePlus) {
  auto b = bar(4);
  auto old = b->unitSkinArray();
  b->setMaximum(5);
  ASSERT_EQ(b->unitSkinArray().size(), 6u);
  for (const auto& dot : old) EXPECT_EQ(dot->parent(), nullptr);
  EXPECT_EQ(b->unitSkinArray()[5]->texture(), b->unitSkinAddTexture());
  EXPECT_EQ(b->unitSkinArray()[4]->texture(), b->unitSkinTexture());
  EXPECT_DOUBLE_EQ(centre(b->unitSkinArray()[5]), 150);
}

TEST_F(TimelineEditorBarTest, ChangedSwapsTheBuoysLookWithoutMovingIt) {
  auto b = bar(4, 3);
  auto buoy = std::dynamic_pointer_cast<platform::Image>(b->buoySkin());
  ASSERT_TRUE(buoy);
  const double x = buoy->x(), y = buoy->y();
  b->setChanged(true);
  EXPECT_EQ(buoy->texture(), b->buoySkinChangedTexture());
  EXPECT_EQ(buoy->x(), x);
  EXPECT_EQ(buoy->y(), y);
  b->setChanged(false);
  EXPECT_EQ(buoy->texture(), b->buoyTexture());
  EXPECT_EQ(buoy->x(), x);
}

TEST_F(TimelineEditorBarTest, ATapReportsTheNearestStep) {
  auto b = bar(4);
  std::vector<double> values;
  b->on(ProgressEvent::PROGRESS, [&](platform::Event& e) { values.push_back(static_cast<ProgressEvent&>(e).bytesLoaded); });
  // 22 px into a 120 px usable track of 4 steps: step 1 (30 px) is nearest.
  driver->tap(20 + 2 + 22, 948);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(b->value(), 1);
  EXPECT_DOUBLE_EQ(centre(b->buoySkin()), 30);
}

TEST_F(TimelineEditorBarTest, DisposeFreesWhatWasMadeAndNothingElse) {
  auto unplaced = std::make_shared<TimelineEditorBar>();
  unplaced->dispose();
  EXPECT_TRUE(unplaced->unitSkinArray().empty());
  auto b = bar(3);
  b->removeFromParent(false);
  b->dispose();
  EXPECT_TRUE(b->unitSkinArray().empty());
  EXPECT_FALSE(b->unitSkinTexture());
}

}  // namespace
