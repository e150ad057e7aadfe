#include <cmath>

#include "shell/web/PlayerMenus.h"
#include "shell/web/PlayerPanRules.h"
#include "shell/web/tests/PlayerTestSupport.h"

namespace kestrova::shell::testing {
namespace {

TEST(PlayerPanRulesTest, ADragsKindFollowsItsDirectionAndWhereItBegan) {
  // Overlay 375 x 211: M = 375, N = 211.
  struct Case {
    double tx, ty, firstX, firstY;
    PanKind kind;
  };
  // One direction must clearly outweigh the other: 10 against 3 is a seek, 8 against 3 is
  // undecided, and the sign is ignored. Vertical drags split at M / 2 = 187.5, with the middle
  // itself counting as right, for volume. Those starting near the top or bottom, at y = 20 or 190,
  // stay undecided, while y = 30 is accepted.
  const Case cases[] = {
      {10, 3, 100, 100, PanKind::Seek},        {8, 3, 100, 100, PanKind::Undecided},
      {4, 0, 100, 100, PanKind::Seek},         {0, 0, 100, 100, PanKind::Undecided},
      {-12, 1, 100, 100, PanKind::Seek},       {0, 6, 187.5, 100, PanKind::Volume},
      {1, -9, 300, 100, PanKind::Volume},      {1, 9, 100, 100, PanKind::Brightness},
      {0, 9, 100, 20, PanKind::Undecided},     {0, 9, 300, 190, PanKind::Undecided},
      {0, 9, 100, 30, PanKind::Brightness},    {0, 4, 100, 100, PanKind::Brightness},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tx << "," << c.ty << " at " << c.firstX << "," << c.firstY);
    EXPECT_EQ(PlayerPanRules::decide(c.tx, c.ty, c.firstX, c.firstY, 375, 211), c.kind);
  }
}

TEST(PlayerPanRulesTest, VolumeStaysWithinItsRangeAndTabletsMoveLess) {
  struct Case {
    bool tablet;
    double volume, vy, after;
  };
  // Downward velocity is positive and lowers the volume: 0.5 - 1300 / 13000 = 0.4. A tablet
  // divides by 20000, so it takes 2000 for the same step. An upward 13000 would give 1.5 and is
  // held at 1.0.
  const Case cases[] = {{false, 0.5, 1300, 0.4}, {false, 0.5, -13000, 1.0}, {false, 0.5, 13000, 0.0},
                        {true, 0.5, 2000, 0.4},  {false, 0.5, -100000, 1.0}};
  for (const auto& c : cases) EXPECT_NEAR(PlayerPanRules(c.tablet).volumeAfter(c.volume, c.vy), c.after, 1e-12);
  // Seeking moves by velocity / 100 on a phone and velocity / 200 on a tablet.
  EXPECT_DOUBLE_EQ(PlayerPanRules(false).seekStep(500), 5);
  EXPECT_DOUBLE_EQ(PlayerPanRules(true).seekStep(500), 2.5);
}

TEST_F(PlayerTest, SeekDragMovesTheSliderByVelocityAndSeeksOnRelease) {
  struct Case {
    const char* model;
    double vx, after;
    const char* hint;
  };
  // From 100 s, a velocity of 500 adds 5 and gives 105, shown as 01:45. The tablet adds 2.5, and
  // the hint drops the half second: 102.5 reads 01:42.
  const Case cases[] = {{"iPhone", 500, 105, "快进至 01:45"}, {"iPhone", -500, 95, "后退至 01:35"},
                        {"iPad", 500, 102.5, "快进至 01:42"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    // The previous row's overlay is ended and the model set before a new one is built, so each row
    // runs at its own device's rate.
    if (overlay) overlay->endPlay();
    DeviceState::setModel(c.model);
    standIn(200, 100);
    prepared();
    touchDownAt({150, 100});
    overlay->handlePanGesture(panAt(PanState::Began, {20, 2}, {c.vx, 0}, {170, 100}));
    EXPECT_EQ(overlay->panType(), PanKind::Seek);
    EXPECT_TRUE(overlay->isSeeking());
    // The value from before the drag is kept so that a dropped seek can return to it; -1 means no
    // drag is under way.
    EXPECT_EQ(overlay->originSliderValue(), 100);
    EXPECT_FALSE(overlay->controls().sliderHintView->isHidden());
    EXPECT_DOUBLE_EQ(overlay->controls().progressSlider->value(), c.after);
    EXPECT_EQ(overlay->controls().sliderHintLabel->text(), c.hint);
    overlay->handlePanGesture(panAt(PanState::Ended, {30, 2}, {0, 0}, {180, 100}));
    ASSERT_EQ(stand->seeks.size(), 1u);
    EXPECT_DOUBLE_EQ(stand->seeks[0], c.after);
    EXPECT_EQ(overlay->panType(), PanKind::Undecided);
    EXPECT_EQ(overlay->originSliderValue(), -1);
    advance(540);  // the fade's last step falls on the loop's 1/60 s grid
    EXPECT_TRUE(overlay->controls().sliderHintView->isHidden());
    // Alpha goes back to 1 after the fade, or the next hint would be shown invisible.
    EXPECT_EQ(overlay->controls().sliderHintView->alpha(), 1);
  }
}

TEST_F(PlayerTest, SeekReleasedAtTheEdgeIsDroppedAndTheSliderReturns) {
  standIn(200, 100);
  prepared();
  touchDownAt({150, 100});
  // This moves the slider off 100 first, so finding it there at the end proves that it was put
  // back.
  overlay->handlePanGesture(panAt(PanState::Began, {20, 0}, {800, 0}, {170, 100}));
  overlay->handlePanGesture(panAt(PanState::Changed, {-100, 0}, {0, 0}, {40, 100}));
  // At x = 40 the finger is at the edge, and the hint says that letting go now drops the seek.
  EXPECT_EQ(overlay->controls().sliderHintLabel->text(), "松开手指，取消进退");
  overlay->handlePanGesture(panAt(PanState::Ended, {-110, 0}, {0, 0}, {40, 100}));
  EXPECT_TRUE(stand->seeks.empty());
  EXPECT_EQ(overlay->controls().progressSlider->value(), 100);
  EXPECT_FALSE(overlay->isSeeking());
}

TEST_F(PlayerTest, ACancelledPanEndsTheSeek) {
  standIn(200, 100);
  prepared();
  touchDownAt({150, 100});
  overlay->handlePanGesture(panAt(PanState::Began, {20, 0}, {800, 0}, {170, 100}));
  // The finger is far from the edge, yet nothing is sought: only Ended commits the value, while
  // Cancelled restores it.
  overlay->handlePanGesture(panAt(PanState::Cancelled, {25, 0}, {0, 0}, {175, 100}));
  EXPECT_FALSE(overlay->isSeeking());
  EXPECT_TRUE(stand->seeks.empty());
  EXPECT_EQ(overlay->panType(), PanKind::Undecided);
  EXPECT_EQ(overlay->controls().progressSlider->value(), 100);
}

TEST_F(PlayerTest, VerticalDragsChangeVolumeOnTheRightAndBrightnessOnTheLeft) {
  standIn();
  prepared();
  touchDownAt({300, 100});
  overlay->handlePanGesture(panAt(PanState::Began, {0, 10}, {0, 1300}, {300, 110}));
  EXPECT_EQ(overlay->panType(), PanKind::Volume);
  EXPECT_NEAR(SystemVolume::volume(), 0.4, 1e-12);
  // 0.4 + 26000 / 13000 would be 2.4, so the volume stops at 1.0.
  overlay->handlePanGesture(panAt(PanState::Changed, {0, -60}, {0, -26000}, {300, 40}));
  EXPECT_EQ(SystemVolume::volume(), 1.0);
  overlay->handlePanGesture(panAt(PanState::Ended, {0, -60}, {0, 0}, {300, 40}));

  touchDownAt({100, 100});
  overlay->handlePanGesture(panAt(PanState::Began, {0, -10}, {0, -1500}, {100, 90}));
  EXPECT_EQ(overlay->panType(), PanKind::Brightness);
  EXPECT_NEAR(SystemVolume::brightness(), 0.6, 1e-12);
  const auto& bar = *overlay->controls().brightnessView;
  EXPECT_FALSE(bar.isHidden());
  EXPECT_NEAR(bar.progress(), 0.6, 1e-12);
  overlay->handlePanGesture(panAt(PanState::Changed, {0, -80}, {0, -30000}, {100, 20}));
  EXPECT_EQ(SystemVolume::brightness(), 1.0);  // kept within the screen's range
  overlay->handlePanGesture(panAt(PanState::Ended, {0, -80}, {0, 0}, {100, 20}));
  // 10 ms short of the 2 s the bar stays up after a release.
  advance(1990);
  EXPECT_EQ(bar.alpha(), 1);
  // A new brightness drag within the 2 s cancels the fade.
  touchDownAt({100, 100});
  overlay->handlePanGesture(panAt(PanState::Began, {0, 10}, {0, 1500}, {100, 110}));
  // This passes the first release's 2 s limit, so a fade that wasn't cancelled would show here.
  advance(500);
  EXPECT_EQ(bar.alpha(), 1);
  overlay->handlePanGesture(panAt(PanState::Ended, {0, 10}, {0, 0}, {100, 110}));
  advance(2000);
  // Alpha already reads its end value when the fade begins; the bar is hidden and its alpha
  // restored only once the fade is over.
  EXPECT_EQ(bar.alpha(), 0);  // fading over 1.5 s
  advance(1510);
  EXPECT_TRUE(bar.isHidden());
  EXPECT_EQ(bar.alpha(), 1);
}

TEST_F(PlayerTest, TwoFingerDragsAndEdgeStartsChangeNothing) {
  standIn();
  prepared();
  touchDownAt({300, 100});
  // The last argument is the number of fingers; the same drag with one finger would change the
  // volume.
  overlay->handlePanGesture(panAt(PanState::Began, {0, 10}, {0, 1300}, {300, 110}, 2));
  EXPECT_EQ(overlay->panType(), PanKind::Undecided);
  EXPECT_EQ(SystemVolume::volume(), 0.5);
  touchDownAt({300, 10});
  overlay->handlePanGesture(panAt(PanState::Began, {0, 10}, {0, 1300}, {300, 20}));
  EXPECT_EQ(overlay->panType(), PanKind::Undecided);
  EXPECT_EQ(SystemVolume::volume(), 0.5);
}

TEST_F(PlayerTest, DoubleTapPausesWhatPlaysOrShouldPlayAndPlaysWhatTheUserPaused) {
  standIn();
  prepared();
  const auto middle = overlay->frameInWindow().center();
  // What the user wants and what the player does are kept apart: while buffering, play is wanted
  // but nothing runs. The double tap therefore withdraws the wish without calling pause.
  stand->playing = false;  // buffering after play was pressed
  driver->doubleTap(middle);
  EXPECT_FALSE(overlay->isToPlay());
  EXPECT_EQ(stand->pauses, 0);  // nothing playing to pause
  // Separates the two double taps, so their touches aren't counted together.
  advance(1000);
  driver->doubleTap(middle);
  EXPECT_TRUE(overlay->isToPlay());
  EXPECT_TRUE(stand->playing);
  // Long enough for a waiting single tap to fire; it would have brought up the bars.
  advance(400);
  EXPECT_EQ(overlay->barsState(), VVPlayerMediaControl::BarsState::Hidden);  // no single tap came
}

TEST_F(PlayerTest, AFingerDragOnThePictureSeeks) {
  standIn(200, 100);
  prepared();
  const auto origin = overlay->frameInWindow().origin();
  // Raw touches go through the window here, so the recognizer has to find the drag by itself.
  // Points are given in window coordinates, hence the overlay's origin is added.
  window->sendTouch(platform::native::TouchPhase::Began, {origin.x + 150, origin.y + 100});
  for (int i = 1; i <= 4; ++i) {
    advance(16);
    window->sendTouch(platform::native::TouchPhase::Moved, {origin.x + 150 + 8.0 * i, origin.y + 100});
  }
  EXPECT_EQ(overlay->panType(), PanKind::Seek);
  window->sendTouch(platform::native::TouchPhase::Ended, {origin.x + 190, origin.y + 100});
  ASSERT_EQ(stand->seeks.size(), 1u);
  // The exact value depends on the velocity measured from the moves, so only the direction is
  // checked.
  EXPECT_GT(stand->seeks[0], 100);
}

TEST_F(PlayerTest, MenusScaleWithTheScreen) {
  struct Case {
    double w, h, defW, defH, moreW, moreH;
  };
  // The 320-wide screen gets 0.8 of the 375 sizes, 80 x 120 becoming 64 x 96, and not the plain
  // ratio 320 / 375 = 0.853.
  for (const auto& c : {Case{320, 568, 64, 96, 96, 64}, Case{375, 667, 80, 120, 120, 80}}) {
    if (overlay) overlay->endPlay();
    platform::native::Screen::setMain({c.w, c.h}, 2);
    standIn();
    const auto& panels = overlay->menus().expandViewArray();
    EXPECT_NEAR(panels[0]->frame().width, c.defW, 1e-9);
    EXPECT_NEAR(panels[0]->frame().height, c.defH, 1e-9);
    EXPECT_NEAR(panels[1]->frame().width, c.moreW, 1e-9);
    EXPECT_NEAR(panels[1]->frame().height, c.moreH, 1e-9);
  }
  EXPECT_EQ(overlay->controls().screenSizeButton->title(), "默认");
}

TEST_F(PlayerTest, TheDefinitionMenuTakesThePlayersNamesAndAnEmptyListKeepsIt) {
  standIn();
  prepared();  // names "normal", "high"; current "high"
  auto& menus = overlay->menus();
  EXPECT_EQ(menus.strFormatArray(), (std::vector<std::string>{"normal", "high"}));
  EXPECT_EQ(menus.currentFormat(), "high");
  EXPECT_EQ(menus.expandViewControllerArray()[0]->selectedRow(), 1);
  EXPECT_EQ(menus.expandViewArray()[0]->frame().height, 80);
  EXPECT_EQ(overlay->controls().definitionButton->title(), "high");
  // A current name that isn't in the list falls back to the first one, with its row selected.
  menus.updateFormat({"a", "b", "c"}, "zzz");
  EXPECT_EQ(menus.currentFormat(), "a");
  EXPECT_EQ(menus.expandViewControllerArray()[0]->selectedRow(), 0);
  // An empty list is ignored together with the name beside it: "b" is in the old list, yet "a"
  // stays current.
  menus.updateFormat({}, "b");
  EXPECT_EQ(menus.strFormatArray(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(menus.currentFormat(), "a");
}

TEST_F(PlayerTest, SwitchingGesturesOffKeepsThePanRecognizerOff) {
  standIn();
  prepared();
  auto& menus = overlay->menus();
  // Row 0 of menu 1 is a switch, and its text names what the next choice will do: after switching
  // off it reads "enable gestures".
  menus.rowChosen(1, 0);
  EXPECT_FALSE(overlay->gestureView()->hasPanRecognizer());
  EXPECT_EQ(menus.expandViewControllerArray()[1]->rows()[0], "启用手势");
  auto& slider = *overlay->controls().progressSlider;
  // Pressing and releasing the slider must not bring the recognizer back while the user has
  // gestures switched off.
  overlay->sliderTouchDown(slider);
  overlay->sliderTouchUpOutSide(slider);
  EXPECT_FALSE(overlay->gestureView()->hasPanRecognizer());
  menus.rowChosen(1, 0);
  EXPECT_TRUE(overlay->gestureView()->hasPanRecognizer());
  EXPECT_EQ(menus.expandViewControllerArray()[1]->rows()[0], "禁用手势");
}

TEST_F(PlayerTest, OpeningAMenuWhileAnotherIsOpenSwitchesWithoutHidingTheBars) {
  standIn();
  prepared();
  overlay->showControl();
  advance(520);
  auto& menus = overlay->menus();
  menus.showTableView(2);
  advance(310);
  ASSERT_TRUE(menus.expandViewControllerArray()[2]->isOpen());
  // Menu 0 is asked for while menu 2 is open: 2 closes and hides its panel, and isExpand stays
  // true throughout the end state.
  menus.showTableView(0);
  advance(310);
  EXPECT_TRUE(menus.isExpand());
  EXPECT_TRUE(menus.expandViewControllerArray()[0]->isOpen());
  EXPECT_FALSE(menus.expandViewControllerArray()[2]->isOpen());
  EXPECT_TRUE(menus.expandViewArray()[2]->isHidden());
  // Longer than the 5 s after which idle bars hide; an open menu holds that off.
  advance(6000);
  EXPECT_EQ(overlay->barsState(), VVPlayerMediaControl::BarsState::Shown);
  // Choosing the definition in use only closes the menu; then the bars hide 5 s later.
  menus.rowChosen(0, 1);
  advance(310);
  EXPECT_FALSE(menus.isExpand());
  // 310 + 4700 = 5010 ms after the choice, just past the 5 s, so the bars are caught while still
  // disappearing.
  advance(4700);
  EXPECT_EQ(overlay->barsState(), VVPlayerMediaControl::BarsState::Disappearing);
}

}  // namespace
}  // namespace kestrova::shell::testing
