/*
 * Checks the toast's size, text, slide and hide timing on a screen of 375 by 667 points. Texts go
 * through KSVViewTool's showToastText into one shared toast, which toast() then looks up. The
 * tests move time with advance and compare two places: the model's center, which takes its final
 * value at once, and the presentation frame, which is what is painted during the slide. The
 * fixture resets the shared toast around each test, so each starts with none made.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ShellScreenFixture.h"
#include "platform/native/Screen.h"
#include "shell/app/KSVViewTool.h"
#include "shell/app/KSVshowToastText.h"

using namespace platform::native;
using kestrova::shell::KSVshowToastText;
using kestrova::shell::KSVViewTool;

namespace {

class ToastTest : public ShellScreenFixture {
 protected:
  // The text matters only when no toast exists yet, so a call before the first show would itself
  // make one reading "unused".
  std::shared_ptr<KSVshowToastText> toast() { return KSVshowToastText::shareManager("unused"); }
  const std::string kNoNetwork = "网络异常！请点击重新加载。";
  const double H = 667;
};

}  // namespace

TEST_F(ToastTest, AToastIsSizedByItsTextAndSlidesUpThenHidesTwoSecondsLater) {
  EXPECT_FALSE(KSVshowToastText::isShowing()) << "no toast made yet";
  KSVViewTool::sharedManager()->showToastText(kNoNetwork);
  EXPECT_TRUE(KSVshowToastText::isShowing());
  auto t = toast();
  EXPECT_EQ(t->superview(), window);
  EXPECT_EQ(t->state(), KSVshowToastText::State::Showing);
  // The text has 13 UTF-16 units of 200 / 12 points each. The exact check below repeats the sum in
  // float, because a double sum would differ in its last digits.
  EXPECT_NEAR(t->frame().width, 216.67, 0.01);
  EXPECT_EQ(t->frame().height, 40);
  EXPECT_EQ(t->frame().width, double(200.0f / 12.0f * 13));
  EXPECT_EQ(t->alpha(), 0.7);
  EXPECT_EQ(t->cornerRadius(), 20);
  EXPECT_TRUE(t->clipsToBounds());
  EXPECT_EQ(t->backgroundColor(), Color::black());
  EXPECT_EQ(t->textLabel()->text(), kNoNetwork);
  EXPECT_EQ(t->textLabel()->frame(), (Rect{0, 0, t->frame().width, 40}));
  EXPECT_EQ(t->textLabel()->font(), Font::system(15));
  EXPECT_EQ(t->textLabel()->textColor(), Color::white());
  EXPECT_EQ(t->center(), (Point{187.5, H - 69})) << "the model takes the shown place at once";
  EXPECT_EQ(t->presentationFrame().center(), (Point{187.5, H + 20})) << "painted from below the screen";

  advance(150);
  double y = t->presentationFrame().center().y;
  EXPECT_LT(y, H + 20);
  EXPECT_GT(y, H - 69);
  // One frame beyond the 300 ms slide lets its last step be painted.
  advance(150 + 1000 / 60.0);
  EXPECT_EQ(t->presentationFrame().center(), (Point{187.5, H - 69}));
  // This reaches about 2217 ms after the show, still within the two seconds that follow the slide;
  // the next 100 ms pass their end.
  advance(1900);
  EXPECT_EQ(t->state(), KSVshowToastText::State::Showing);
  advance(100);
  EXPECT_EQ(t->state(), KSVshowToastText::State::Hidden);
  EXPECT_FALSE(KSVshowToastText::isShowing());
  EXPECT_EQ(t->center(), (Point{187.5, H - 69})) << "a hidden toast stays where it was";
}

TEST_F(ToastTest, ASecondMessageWhileShowingOnlyChangesTheText) {
  auto tool = KSVViewTool::sharedManager();
  tool->showToastText("短");
  double width = toast()->frame().width;
  advance(1000);
  // The second text neither resizes the toast nor restarts its two seconds, or it would still be
  // showing at the last check.
  tool->showToastText("一条长得多的消息");
  EXPECT_EQ(toast()->textLabel()->text(), "一条长得多的消息");
  EXPECT_EQ(toast()->frame().width, width);
  advance(1300 + 1000 / 60.0);  // 2 s after the first slide ended
  EXPECT_EQ(toast()->state(), KSVshowToastText::State::Hidden);
}

TEST_F(ToastTest, AMessageAfterTheHideIsLaidOutAnewAndSlidesUpAgain) {
  auto tool = KSVViewTool::sharedManager();
  tool->showToastText("短");
  advance(2400);
  ASSERT_EQ(toast()->state(), KSVshowToastText::State::Hidden);
  tool->showToastText("第二条");
  // Three units at 16.67 points; keeping the first layout would leave the width of one unit.
  EXPECT_NEAR(toast()->frame().width, 50, 0.001);
  EXPECT_EQ(toast()->presentationFrame().center(), (Point{187.5, H + 20}));
  advance(300 + 1000 / 60.0);
  EXPECT_EQ(toast()->presentationFrame().center(), (Point{187.5, H - 69}));
}

TEST_F(ToastTest, TheFirstTextMakesTheToastAndOnlyShownTextsShow) {
  auto first = KSVshowToastText::shareManager("made with this");
  EXPECT_EQ(first->state(), KSVshowToastText::State::Hidden);
  EXPECT_FALSE(KSVshowToastText::isShowing()) << "made, not shown";
  EXPECT_EQ(first->textLabel()->text(), "made with this");
  EXPECT_EQ(KSVshowToastText::shareManager("ignored"), first);
  EXPECT_EQ(first->textLabel()->text(), "made with this");
  KSVViewTool::sharedManager()->showToastText("");
  EXPECT_EQ(first->frame().width, 0) << "an empty text gives an empty toast";
  advance(2400);
  EXPECT_EQ(first->state(), KSVshowToastText::State::Hidden);
}

TEST_F(ToastTest, SizesScaleWithTheScreenWidthAndCountUtf16Units) {
  struct Case {
    double width;
    std::string text;
    // An emoji outside the basic plane takes two units, so "😀a" counts 2 + 1 = 3.
    size_t units;
  } cases[] = {{375, "abc", 3}, {414, "网络", 2}, {320, "😀a", 3}, {375, "", 0}};
  for (const auto& c : cases) {
    Screen::setMain({c.width, 736}, 3);
    auto g = KSVshowToastText::geometryFor(c.text);
    EXPECT_EQ(KSVshowToastText::utf16Length(c.text), c.units) << c.text;
    float w = float(c.width);
    // The product is taken in float and in this order, as the comparison is exact; 414 points and
    // two units give about 36.8.
    EXPECT_EQ(g.width, w * 200.0f / 375.0f / 12.0f * float(c.units)) << c.text;
    EXPECT_EQ(g.height, w * 40.0f / 375.0f);
    EXPECT_EQ(g.fontSize, w * 15.0f / 375.0f);
    EXPECT_EQ(g.rest.y, 756);
    EXPECT_EQ(g.shown.y, 756 - 89);
  }
}

TEST_F(ToastTest, TheToastIsDrawnAboveTheScreenItWasShownOver) {
  window->setBackgroundColor(Color::white());
  auto page = View::make(Rect{0, 20, 375, 647});
  page->setBackgroundColor(Color::rgb(240, 240, 240));
  window->addSubview(page);
  KSVViewTool::sharedManager()->showToastText(kNoNetwork);
  // This view lands above the toast, so only the second show can put the toast last again.
  window->addSubview(View::make(Rect{0, 0, 10, 10}));
  KSVViewTool::sharedManager()->showToastText(kNoNetwork);
  EXPECT_EQ(window->subviews().back(), toast()) << "each show brings it to the front";
  advance(400);
  expectPicture("toast.png");
}
