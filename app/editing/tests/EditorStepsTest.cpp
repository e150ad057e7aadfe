// The editing controller's steps: the timeline drag, the step tool panel
// over the thumb, inserting, deleting, copying and pasting steps,
// confirming, playing, and the idle mode after play.

#include <gtest/gtest.h>

#include <algorithm>

#include "EditorScreens.h"
#include "engine/player/Cover.h"
#include "engine/widgets/ProgressEvent.h"

namespace {

using kestrova::app::TimelineEditorBar;
using platform::Value;

class EditorStepsTest : public edittest::EditorScreens {
 protected:
  std::shared_ptr<TimelineEditorBar> bar() const { return at<TimelineEditorBar>("timeline"); }
  void drag(const char* type, int step) {
    tarvine::ProgressEvent e(type, false, step, bar()->maximum());
    bar()->dispatchEvent(e);
  }
  // The step buttons the panel offers, in order.
  std::vector<std::string> offered() const {
    std::vector<std::string> names;
    for (const char* alias : {"insertStepBtn", "deleteStepBtn", "copyStepBtn", "pasteStepBtn"})
      if (shown(alias)) names.push_back(alias);
    return names;
  }
  double panelWidthFor(size_t buttons) const {
    auto pan = at<tarvine::HGroupBox>("timelineControlPan");
    const double button = at<tarvine::Button>("insertStepBtn")->width();
    return pan->paddingLeft() + pan->paddingRight() + pan->gap() * (buttons - 1) + button * buttons;
  }
  std::string idleMode() const { return platform::NativeApplication::nativeApplication()->systemIdleMode(); }
};

TEST_F(EditorStepsTest, DraggingShowsTheStepCountedFromOneAndPlusOnTheEmptyPositionThenOpensIt) {
  launchEditor();
  openEditor(true);
  auto film = editor();
  const int last = film->stepTotal() - 1;
  drag(tarvine::ProgressEvent::PROGRESS_BEGIN, 0);
  EXPECT_FALSE(shown("timelineControlPan"));
  struct Row {
    int step;
    std::string text;
  };
  for (const Row& row : {Row{2, "3"}, Row{last, "+"}, Row{0, "1"}}) {
    drag(tarvine::ProgressEvent::PROGRESS, row.step);
    EXPECT_TRUE(shown("progressStepLabel"));
    EXPECT_EQ(at<tarvine::Label>("progressStepLabel")->text(), row.text);
    EXPECT_EQ(at<tarvine::Label>("progressTimeLabel")->text(), film->formatCurrentTime());
    EXPECT_EQ(film->currentStep(), row.step);
  }
  drag(tarvine::ProgressEvent::PROGRESS_END, 3);
  EXPECT_FALSE(shown("progressStepLabel"));
  EXPECT_FALSE(shown("progressTimeLabel"));
  EXPECT_EQ(film->currentEditStep(), 3);
  EXPECT_EQ(bar()->value(), 3);
  EXPECT_TRUE(shown("timelineControlPan"));
}

TEST_F(EditorStepsTest, ThePanelOffersOnlyWhatThePositionAllowsAndSitsOverTheThumb) {
  launchEditor();
  openEditor(true);
  auto film = editor();
  const int last = film->stepTotal() - 1;
  auto pan = at<tarvine::HGroupBox>("timelineControlPan");
  struct Row {
    int step;
    std::vector<std::string> buttons;
  };
  for (const Row& row : {Row{1, {"insertStepBtn", "deleteStepBtn", "copyStepBtn"}}, Row{last, {"insertStepBtn"}}}) {
    SCOPED_TRACE(row.step);
    drag(tarvine::ProgressEvent::PROGRESS_END, row.step);
    EXPECT_EQ(offered(), row.buttons);
    EXPECT_DOUBLE_EQ(pan->width(), panelWidthFor(row.buttons.size()));
    // Centred over the thumb, above it, unless that would cross the screen's edge.
    platform::Point thumb = bar()->buoySkin()->localToGlobal({0, 0});
    platform::Point origin = pan->parent()->localToGlobal({0, 0});
    const double areaWidth = dynamic_cast<tarvine::ViewControl*>(pan->parent())->width();
    const double centred = thumb.x - origin.x + bar()->buoySkin()->width() / 2 - pan->width() / 2;
    EXPECT_NEAR(pan->x(), std::clamp(centred, 0.0, areaWidth - pan->width()), 0.01);
    EXPECT_LT(pan->y() + pan->height(), thumb.y - origin.y);
  }
  // With statements copied, paste comes last, also on the empty position.
  drag(tarvine::ProgressEvent::PROGRESS_END, 1);
  tap("copyStepBtn");
  EXPECT_EQ(offered(), (std::vector<std::string>{"insertStepBtn", "deleteStepBtn", "copyStepBtn", "pasteStepBtn"}));
  drag(tarvine::ProgressEvent::PROGRESS_END, last);
  EXPECT_EQ(offered(), (std::vector<std::string>{"insertStepBtn", "pasteStepBtn"}));
  EXPECT_DOUBLE_EQ(pan->width(), panelWidthFor(2));
}

// At the first step the thumb is near the screen's left edge: the panel,
// too wide to be centred there, stops at the edge and stays above the thumb.
TEST_F(EditorStepsTest, ThePanelStaysOnTheScreenAtTheFirstStep) {
  launchEditor();
  openEditor(true);
  auto pan = at<tarvine::HGroupBox>("timelineControlPan");
  auto area = dynamic_cast<tarvine::ViewControl*>(pan->parent());
  ASSERT_TRUE(area);
  drag(tarvine::ProgressEvent::PROGRESS_END, 0);
  ASSERT_EQ(offered(), (std::vector<std::string>{"insertStepBtn", "deleteStepBtn", "copyStepBtn"}));
  platform::Point thumb = bar()->buoySkin()->localToGlobal({0, 0});
  platform::Point origin = pan->parent()->localToGlobal({0, 0});
  const double thumbCentre = thumb.x - origin.x + bar()->buoySkin()->width() / 2;
  ASSERT_LT(thumbCentre, pan->width() / 2) << "centring would cross the edge";
  EXPECT_DOUBLE_EQ(pan->x(), 0);
  EXPECT_LE(pan->x() + pan->width(), area->width());
  EXPECT_LT(pan->y() + pan->height(), thumb.y - origin.y);
}

// Whatever the panel offers, its buttons stand in a row inside its box,
// from its left padding on, one gap apart: none hangs out of the bubble.
TEST_F(EditorStepsTest, TheOfferedButtonsLieInsideThePanel) {
  launchEditor();
  openEditor(true);
  auto film = editor();
  auto pan = at<tarvine::HGroupBox>("timelineControlPan");
  drag(tarvine::ProgressEvent::PROGRESS_END, 1);
  tap("copyStepBtn");
  for (int step : {film->stepTotal() - 1, 0, 1}) {
    SCOPED_TRACE(step);
    drag(tarvine::ProgressEvent::PROGRESS_END, step);
    advance(50);  // the row is laid out on the next frame
    double x = pan->paddingLeft();
    for (const std::string& alias : offered()) {
      auto button = at<tarvine::Button>(alias.c_str());
      EXPECT_DOUBLE_EQ(button->x(), x) << alias;
      EXPECT_GE(button->x(), 0) << alias;
      EXPECT_LE(button->x() + button->width(), pan->width() + 0.01) << alias;
      x += button->width() + pan->gap();
    }
  }
}

TEST_F(EditorStepsTest, ThePanelHidesTwoSecondsAfterItsLatestShow) {
  launchEditor();
  openEditor(true);
  drag(tarvine::ProgressEvent::PROGRESS_END, 1);
  advance(1500);
  drag(tarvine::ProgressEvent::PROGRESS_END, 2);
  advance(1500);
  EXPECT_TRUE(shown("timelineControlPan"));
  advance(600);
  EXPECT_FALSE(shown("timelineControlPan"));
}

TEST_F(EditorStepsTest, StepToolsChangeTheFilmAndTheTimelineFollows) {
  launchEditor();
  openEditor(true);
  auto film = editor();
  const int total = film->stepTotal();
  // Insert before step 2: the new step opens there.
  drag(tarvine::ProgressEvent::PROGRESS_END, 2);
  tap("insertStepBtn");
  EXPECT_EQ(film->stepTotal(), total + 1);
  EXPECT_EQ(bar()->maximum(), total);
  EXPECT_EQ(bar()->value(), 2);
  EXPECT_EQ(film->currentStep(), 2);
  EXPECT_TRUE(film->checkLocal());  // saved as the user's draft
  // Delete it again: the step that moved up is opened.
  tap("deleteStepBtn");
  EXPECT_EQ(film->stepTotal(), total);
  EXPECT_EQ(bar()->maximum(), total - 1);
  EXPECT_EQ(film->currentStep(), 2);
  EXPECT_TRUE(at<tarvine::Button>("publishBtn")->enabled());
  // Copy step 1 and paste it at step 3.
  drag(tarvine::ProgressEvent::PROGRESS_END, 1);
  tap("copyStepBtn");
  EXPECT_EQ(film->stepTotal(), total);
  drag(tarvine::ProgressEvent::PROGRESS_END, 3);
  tap("pasteStepBtn");
  EXPECT_EQ(film->stepTotal(), total + 1);
  EXPECT_EQ(bar()->maximum(), total);
  EXPECT_EQ(bar()->value(), film->currentStep());
  // Deleting is not offered on the empty last position: nothing to press there.
  drag(tarvine::ProgressEvent::PROGRESS_END, film->stepTotal() - 1);
  EXPECT_FALSE(shown("deleteStepBtn"));
  EXPECT_EQ(film->stepTotal(), total + 1);
}

TEST_F(EditorStepsTest, ConfirmingBeforeTheEmptyPositionMovesOnAndKeepsTheSelection) {
  launchEditor();
  openEditor(false);
  std::vector<std::string> sent;
  auto owner = std::make_shared<platform::EventDispatcher>();
  layout()->addEventListener("hideRecordPanel", platform::callable_fn<void(platform::Event&)>(
                                                    owner.get(), [&](platform::Event& e) { sent.push_back(e.type()); }));
  auto film = editor();
  layout()->dispatchEventWith("addMaterial", false, Value::map({{"key", Value(samplegen::CHARACTER_IDS[0])}}));
  ASSERT_TRUE(advanceUntil([&] { return film->pendingMaterialLoads() == 0 && film->selected(); }, 20000));
  advance(20);
  auto selected = film->selected();
  ASSERT_TRUE(at<tarvine::Button>("confirmBtn")->enabled());
  tap("confirmBtn");
  // Step 0 was the one before the empty position: editing moves on.
  EXPECT_EQ(film->stepTotal(), 2);
  EXPECT_EQ(bar()->maximum(), 1);
  EXPECT_EQ(film->currentEditStep(), 1);
  EXPECT_EQ(bar()->value(), 1);
  EXPECT_EQ(film->selected(), selected);
  EXPECT_FALSE(at<tarvine::Button>("confirmBtn")->enabled());
  EXPECT_EQ(sent, std::vector<std::string>{"hideRecordPanel"});
  // Confirming step 0 renewed the draft's cover.
  EXPECT_TRUE(film->checkLocal());
}

TEST_F(EditorStepsTest, PlayingCoversTheMaterialsKeepsTheDeviceAwakeAndLetsItSleepTenSecondsAfter) {
  launchEditor();
  openEditor(true);
  auto film = editor();
  tap("playBtn");
  ASSERT_TRUE(film->isPlaying());
  EXPECT_TRUE(tarvine::Cover::current());
  EXPECT_EQ(idleMode(), platform::NativeApplication::IDLE_MODE_KEEP_AWAKE);
  EXPECT_FALSE(film->selected());
  ASSERT_TRUE(advanceUntil([&] { return !film->isPlaying(); }, 60000));
  EXPECT_FALSE(tarvine::Cover::current());
  advance(9900);
  EXPECT_EQ(idleMode(), platform::NativeApplication::IDLE_MODE_KEEP_AWAKE);
  advance(200);
  EXPECT_EQ(idleMode(), platform::NativeApplication::IDLE_MODE_NORMAL);
}

}  // namespace
