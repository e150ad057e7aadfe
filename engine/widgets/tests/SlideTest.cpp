#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/HSlide.h"
#include "engine/widgets/TimelineBar.h"
#include "engine/widgets/VSlide.h"
#include "engine/widgets/tests/WidgetStage.h"

using tarvine::HSlide;
using tarvine::ProgressEvent;
using tarvine::SlideControl;
using tarvine::TimelineBar;
using tarvine::VSlide;

namespace {

class SlideTest : public widgettest::WidgetStage {
 protected:
  // Records "type value/maximum" for every value event of a control.
  void listen(SlideControl& c) {
    for (const char* type : {ProgressEvent::PROGRESS, ProgressEvent::PROGRESS_BEGIN, ProgressEvent::PROGRESS_END})
      c.on(type, [this](platform::Event& e) {
        auto& p = static_cast<ProgressEvent&>(e);
        events.push_back(e.type() + " " + platform::Value::numberToString(p.bytesLoaded) + "/" +
                         platform::Value::numberToString(p.bytesTotal));
      });
  }
  std::vector<std::string> events;
};

TEST_F(SlideTest, TapJumpsAndReportsTheEndHalfASecondLater) {
  struct Case {
    const char* name;
    std::shared_ptr<SlideControl> control;
    double x, y, w, h;       // placement
    double tapX, tapY;       // stage point
    double min, max;
    const char* expected;    // value reported
  };
  std::vector<Case> cases = {
      // 596 px of track for 0..100: the middle is 50.
      {"hslide middle", std::make_shared<HSlide>(), 100, 500, 600, 60, 400, 530, 0, 100, "50"},
      // 0..5 at 20 px a step: 100 px usable; a tap beyond gives the maximum.
      {"hslide short range", std::make_shared<HSlide>(), 100, 500, 600, 60, 600, 530, 0, 5, "5"},
      // Vertical: zero at the bottom, a quarter from the top is 75.
      {"vslide", std::make_shared<VSlide>(), 100, 200, 60, 600, 130, 351, 0, 100, "75"},
      // 0..3 at 30 px a step: 90 px available; right of it is the maximum.
      {"timeline", std::make_shared<TimelineBar>(), 0, 900, 1000, 60, 500, 930, 0, 3, "3"},
      // An empty range reports the minimum, rounded.
      {"empty range", std::make_shared<HSlide>(), 100, 500, 600, 60, 400, 530, 7.4, 7.4, "7"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    c.control->setMaximum(c.max);
    c.control->setMinimum(c.min);
    place(c.control, c.x, c.y, c.w, c.h);
    listen(*c.control);
    driver->tap(c.tapX, c.tapY);
    std::string maxText = platform::Value::numberToString(c.max);
    EXPECT_EQ(events, std::vector<std::string>{std::string("progress ") + c.expected + "/" + maxText});
    advance(450);
    EXPECT_EQ(events.size(), 1u);
    advance(100);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], std::string("progress.end ") + c.expected + "/" + maxText);
    c.control->removeFromParent(true);
  }
}

TEST_F(SlideTest, DragFollowsTheFingerWithinTheTrack) {
  auto slide = std::make_shared<HSlide>();
  slide->setValue(50);
  place(slide, 100, 500, 600, 60);
  EXPECT_DOUBLE_EQ(slide->usedSkin()->width(), 298);
  EXPECT_DOUBLE_EQ(slide->buoySkin()->x(), 298 - 24);
  listen(*slide);
  driver->drag(400, 530, 500, 530, 5, 16);
  // Began at the first 20 px step, then a move per step; values are whole.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), "progress.begin 50/100");
  EXPECT_EQ(events[1], "progress 53/100");  // (298 + 20) / 596
  EXPECT_EQ(events.back(), "progress.end 67/100");
  EXPECT_EQ(slide->value(), 67);
  EXPECT_NEAR(slide->usedSkin()->width(), 0.67 * 596, 1e-9);  // snapped to the value at the end

  // Past either end the used part stops at the track's ends.
  events.clear();
  driver->drag(400, 530, 1000, 530, 5, 16);
  EXPECT_EQ(events.back(), "progress.end 100/100");
  driver->drag(690, 530, 0, 530, 5, 16);
  EXPECT_EQ(events.back(), "progress.end 0/100");
  EXPECT_DOUBLE_EQ(slide->usedSkin()->width(), 0);

  // Vertical: moving up grows the used part.
  auto vertical = std::make_shared<VSlide>();
  place(vertical, 800, 200, 60, 600);
  listen(*vertical);
  events.clear();
  driver->drag(830, 790, 830, 641, 5, 16);
  EXPECT_EQ(events.back(), "progress.end 25/100");
  EXPECT_NEAR(vertical->usedSkin()->y(), 596 - 149, 1e-9);

  // The time bar: 0..3 at 30 px a step, 90 px available; 50 px of drag is 2 steps after snapping.
  auto timeline = std::make_shared<TimelineBar>();
  timeline->setMaximum(3);
  place(timeline, 0, 900, 1000, 60);
  listen(*timeline);
  events.clear();
  driver->drag(500, 930, 550, 930, 5, 16);
  EXPECT_EQ(events.front(), "progress.begin 0/3");
  EXPECT_EQ(events.back(), "progress.end 2/3");
  EXPECT_DOUBLE_EQ(timeline->usedSkin()->width(), 60);
  EXPECT_DOUBLE_EQ(timeline->buoySkin()->x(), 60 - 24);
}

TEST_F(SlideTest, AccessorsClampAndRedrawOnceBuilt) {
  auto slide = std::make_shared<HSlide>();
  slide->setValue(30.5);  // only stored before initialize
  EXPECT_EQ(slide->value(), 30.5);
  EXPECT_FALSE(slide->usedSkin());
  place(slide, 100, 500, 600, 60);
  EXPECT_NEAR(slide->usedSkin()->width(), 0.305 * 596, 1e-9);  // unrounded when set by code

  slide->setValue(-5);
  EXPECT_EQ(slide->value(), 0);
  slide->setValue(500);
  EXPECT_EQ(slide->value(), 100);
  slide->setMaximum(40);  // the value follows into the range
  EXPECT_EQ(slide->value(), 40);
  EXPECT_DOUBLE_EQ(slide->usedSkin()->width(), 596);
  slide->setMaximum(-10);  // below the minimum: the minimum
  EXPECT_EQ(slide->maximum(), 0);
  slide->setMaximum(100);
  slide->setMinimum(200);  // above the maximum: the maximum
  EXPECT_EQ(slide->minimum(), 100);
  EXPECT_EQ(slide->value(), 100);
  EXPECT_DOUBLE_EQ(slide->availableLength(), 0);

  // By name, with the layout's names.
  auto timeline = std::make_shared<TimelineBar>();
  timeline->setConstraintValue("usedColor", platform::Value("0xFF0000"));
  timeline->setConstraintValue("availableColor", platform::Value("0x00FF00"));
  timeline->setConstraintValue("maximum", platform::Value("10"));
  EXPECT_EQ(timeline->usedColor(), 0xFF0000u);
  EXPECT_EQ(timeline->getConstraintValue("fillColor").toNumber(), 0xFF0000);
  EXPECT_EQ(timeline->unit(), 30);
  place(timeline, 0, 900, 1000, 60);
  EXPECT_DOUBLE_EQ(timeline->availableSkin()->width(), 300);  // 10 steps of 30
  timeline->callMethod("setUsedColor", {platform::Value(0x0000FF)});
  EXPECT_EQ(timeline->usedColor(), 0xFF0000u);  // the field stays
}

TEST_F(SlideTest, KnobDrawnAndRestored) {
  auto noKnob = std::make_shared<HSlide>();
  noKnob->setBuoyHeight(1);
  place(noKnob, 100, 500, 600, 60);
  EXPECT_FALSE(noKnob->buoySkin());
  listen(*noKnob);
  driver->tap(400, 530);
  EXPECT_EQ(events.front(), "progress 50/100");  // the used part moves alone

  auto vertical = std::make_shared<VSlide>();
  vertical->setBuoyColor(0x3366CC);
  place(vertical, 800, 200, 60, 600);
  ASSERT_TRUE(vertical->buoyTexture());
  EXPECT_EQ(vertical->buoyTexture()->pixelWidth(), 34);  // 30 + the 4 px outline
  auto pixels = vertical->buoyTexture()->pixels();
  EXPECT_EQ(pixels->getPixel32(17, 17), 0xFF3366CCu);  // filled in the knob colour
  EXPECT_EQ(pixels->getPixel32(17, 1) >> 24, 0xFFu);   // the outline
  EXPECT_EQ(pixels->getPixel32(0, 0) >> 24, 0u);        // transparent corners

  vertical->setBuoyColor(0xCC3366);
  traces.clear();
  graph->loseContext();
  graph->restoreContext();
  EXPECT_EQ(vertical->buoyTexture()->pixels()->getPixel32(17, 17), 0xFFCC3366u);
  bool warned = false;
  for (const auto& line : traces)
    warned = warned || line.find("buoySkinDefaultTexture Restore for updateAvailableSkin!") != std::string::npos;
  EXPECT_TRUE(warned);
}

}  // namespace
