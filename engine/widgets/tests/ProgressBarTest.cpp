#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/ProgressBar.h"
#include "engine/widgets/tests/WidgetStage.h"

using tarvine::ProgressBar;
using tarvine::ProgressEvent;

namespace {

class ProgressBarTest : public widgettest::WidgetStage {
 protected:
  // A 500 x 20 bar at (100, 800): its knob is 32 px wide.
  std::shared_ptr<ProgressBar> makeBar(double value = 0) {
    auto bar = std::make_shared<ProgressBar>();
    bar->setFillColor(0xFF0000);
    bar->setBackgroundColor(0xCCCCCC);  // the track, which takes the touches
    bar->setValue(value);
    place(bar, 100, 800, 500, 20);
    for (const char* type : {ProgressEvent::PROGRESS, ProgressEvent::PROGRESS_BEGIN, ProgressEvent::PROGRESS_END})
      bar->on(type, [this](platform::Event& e) {
        auto& p = static_cast<ProgressEvent&>(e);
        events.push_back(e.type() + " " + platform::Value::numberToString(p.bytesLoaded));
      });
    return bar;
  }
  std::vector<std::string> events;
};

TEST_F(ProgressBarTest, AccessorsAndRelayout) {
  auto bar = makeBar(40);
  EXPECT_DOUBLE_EQ(bar->fillSkin()->width(), 200);
  ASSERT_TRUE(bar->buoySkin());
  EXPECT_DOUBLE_EQ(bar->buoySkin()->width(), 32);
  EXPECT_DOUBLE_EQ(bar->buoySkin()->x(), 200 - 16);
  EXPECT_DOUBLE_EQ(bar->buoySkin()->y(), (20 - 32) * 0.5);

  bar->setValue(-3);
  EXPECT_EQ(bar->value(), 0);
  bar->setValue(250);
  EXPECT_EQ(bar->value(), 100);
  EXPECT_DOUBLE_EQ(bar->fillSkin()->width(), 200);  // shown at the next relayout
  frame();
  EXPECT_DOUBLE_EQ(bar->fillSkin()->width(), 500);

  bar->setMinimum(10);  // the value goes with it, even inside the range
  EXPECT_EQ(bar->value(), 10);
  bar->setMaximum(5);  // below the value: the value stays, the fill stays within the bar
  EXPECT_EQ(bar->value(), 10);
  bar->invalidate();
  frame();
  EXPECT_DOUBLE_EQ(bar->fillSkin()->width(), 0);  // an empty range draws an empty fill
  EXPECT_TRUE(events.empty());  // accessors send nothing
}

TEST_F(ProgressBarTest, TouchAndKnobDrag) {
  auto bar = makeBar(0);
  // A touch on the bar moves the fill's end there and reports the end at once.
  driver->down(0, 350, 810);
  EXPECT_EQ(events, std::vector<std::string>{"progress.end 50"});
  driver->up(0, 350, 810);
  EXPECT_DOUBLE_EQ(bar->fillSkin()->width(), 250);

  // Dragging the knob follows the finger, stopping at the bar's end.
  events.clear();
  driver->drag(350, 810, 900, 810, 5, 16);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), "progress.end 50");  // the touch that began on the knob
  EXPECT_EQ(events[1], "progress 72");          // first step of 110 px (the pan begins there)
  EXPECT_EQ(events.back(), "progress.end 100");
  EXPECT_DOUBLE_EQ(bar->fillSkin()->width(), 500);

  // A touch on the knob's overhang beside the bar stays within the range.
  bar->setValue(0);
  frame();
  events.clear();
  driver->tap(95, 810);
  EXPECT_EQ(events.front(), "progress.end 0");
}

TEST_F(ProgressBarTest, ThinBarHasNoKnob) {
  auto bar = std::make_shared<ProgressBar>();
  place(bar, 100, 800, 500, 0.5);
  EXPECT_FALSE(bar->buoySkin());
  bar->dispose();
}

}  // namespace
