/*
 * Tests the view tree from its structure to touch and keyboard input, and the stage view that
 * passes input on and shows drawn frames. Tests of structure and properties read the views
 * directly, while input tests add views to the fixture's window and send gestures through the
 * driver or the window. Typed text goes to the view that has focus, which a touch gives it, so
 * text typed before the first touch must get lost. Drawing is checked through a process-wide
 * change counter and rendered pixels.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/native/Button.h"
#include "platform/native/Label.h"
#include "platform/native/Snapshot.h"
#include "platform/native/StageView.h"
#include "platform/native/TextField.h"
#include "platform/native/tests/NativeTestSupport.h"

namespace platform::native {
namespace {

using testing::NativeTest;

class ViewTreeTest : public NativeTest {};

TEST_F(ViewTreeTest, SubviewsKeepOrderAndMoveBetweenParents) {
  auto a = View::make(Rect{0, 0, 10, 10}), b = View::make(Rect{}), c = View::make(Rect{});
  a->addSubview(b);
  a->addSubview(c);
  EXPECT_EQ(a->subviews(), (std::vector<ViewRef>{b, c}));
  // The front is the end of the list.
  a->bringSubviewToFront(b);
  EXPECT_EQ(a->subviews(), (std::vector<ViewRef>{c, b}));
  // b is already a child, so it is moved to index 0 and not listed twice.
  a->insertSubview(b, 0);
  EXPECT_EQ(a->subviews(), (std::vector<ViewRef>{b, c}));
  auto other = View::make(Rect{});
  // Adding a view to a new parent takes it out of the old one, so it has one superview at a time.
  other->addSubview(b);
  EXPECT_EQ(a->subviews(), (std::vector<ViewRef>{c}));
  EXPECT_EQ(b->superview(), other);
  c->removeFromSuperview();
  EXPECT_TRUE(a->subviews().empty());
  EXPECT_EQ(c->superview(), nullptr);
}

// The window draws again only when a view changed: setting a property to
// the value it holds notes no change, setting another value does.
TEST_F(ViewTreeTest, OnlyRealChangesAskTheWindowToDraw) {
  auto v = View::make(Rect{0, 0, 10, 10});
  struct Case {
    const char* name;
    std::function<void()> same, other;
  };
  // The rows share one view and run in order. "alpha clamped" relies on the 0.5 left by the row
  // before it; its 2 is held at 1, which still counts as a change. Rows that read the current
  // value first do not depend on the view's defaults.
  const std::vector<Case> cases = {
      {"frame", [&] { v->setFrame(Rect{0, 0, 10, 10}); }, [&] { v->setFrame(Rect{1, 0, 10, 10}); }},
      {"background", [&] { v->setBackgroundColor(v->backgroundColor()); },
       [&] { v->setBackgroundColor(Color{0.5, 0.5, 0.5, 1}); }},
      {"alpha", [&] { v->setAlpha(1); }, [&] { v->setAlpha(0.5); }},
      {"alpha clamped", [&] { v->setAlpha(0.5); }, [&] { v->setAlpha(2); }},
      {"hidden", [&] { v->setHidden(false); }, [&] { v->setHidden(true); }},
      {"clips", [&] { v->setClipsToBounds(v->clipsToBounds()); }, [&] { v->setClipsToBounds(!v->clipsToBounds()); }},
      {"corner", [&] { v->setCornerRadius(0); }, [&] { v->setCornerRadius(4); }},
      {"content mode", [&] { v->setContentMode(v->contentMode()); },
       [&] { v->setContentMode(v->contentMode() == ContentMode::Center ? ContentMode::AspectFit : ContentMode::Center); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter is shared by all views and keeps growing, so only the difference around a call
    // says something.
    const uint64_t before = View::changeCount();
    c.same();
    EXPECT_EQ(View::changeCount(), before);
    c.other();
    EXPECT_GT(View::changeCount(), before);
  }
}

TEST_F(ViewTreeTest, TagsCentresAndWindowCoordinates) {
  auto outer = View::make(Rect{10, 20, 200, 200});
  auto inner = View::make(Rect{5, 5, 50, 40});
  inner->setTag(20001);
  outer->addSubview(inner);
  window->addSubview(outer);
  EXPECT_EQ(outer->viewWithTag(20001), inner);
  EXPECT_EQ(outer->viewWithTag(7), nullptr);
  // The centre is in the parent's points: 5 + 50 / 2 = 30 and 5 + 40 / 2 = 25.
  EXPECT_EQ(inner->center(), (Point{30, 25}));
  inner->setCenter({100, 100});
  // Moving the centre keeps the size, so the origin becomes (100 - 25, 100 - 20). In the window
  // the parent's origin (10, 20) is added, which gives (85, 100).
  EXPECT_EQ(inner->frame(), (Rect{75, 80, 50, 40}));
  EXPECT_EQ(inner->frameInWindow(), (Rect{85, 100, 50, 40}));
  EXPECT_EQ(inner->window(), window.get());
  EXPECT_EQ(inner->convertFromWindow({85, 100}), (Point{0, 0}));
}

TEST_F(ViewTreeTest, HitTestSkipsHiddenFadedAndNonInteractiveViews) {
  struct Case {
    const char* name;
    bool hidden;
    double alpha;
    bool interaction;
    bool hits;
  };
  // An alpha of 0.005 is above zero but already too faint to take touches.
  for (const Case& c : {Case{"plain", false, 1, true, true}, Case{"hidden", true, 1, true, false},
                        Case{"faded", false, 0.005, true, false}, Case{"no touches", false, 1, false, false}}) {
    auto base = View::make(Rect{0, 0, 375, 667});
    auto top = View::make(Rect{100, 100, 50, 50});
    top->setHidden(c.hidden);
    top->setAlpha(c.alpha);
    top->setUserInteractionEnabled(c.interaction);
    base->addSubview(top);
    // Compares two truth values: whether the top view was hit, and whether this case says it
    // should be.
    EXPECT_EQ(base->hitTest({120, 120}) == top, c.hits) << c.name;
    EXPECT_EQ(base->hitTest({10, 10}), base) << c.name;
  }
}

TEST_F(ViewTreeTest, ButtonSendsItsActionOnlyForATouchLiftedInside) {
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect{100, 100, 80, 40});
  window->addSubview(button);
  int taps = 0;
  button->addTarget(platform::callable_fn<void()>(owner.get(), [&] { ++taps; }), ControlEvent::TouchUpInside);
  driver->tap({120, 120});
  EXPECT_EQ(taps, 1);
  driver->pan({120, 120}, {300, 400});  // dragged out before lifting
  EXPECT_EQ(taps, 1);
  // The highlight of the press must not stay behind when the finger leaves the button and lifts
  // elsewhere.
  EXPECT_FALSE(button->isHighlighted());
  button->setEnabled(false);
  driver->tap({120, 120});
  EXPECT_EQ(taps, 1);
  // Enabled again first, so that the silence below is due to the missing owner and not to the
  // disabled state.
  button->setEnabled(true);
  owner.reset();  // the target is gone: nothing is called
  driver->tap({120, 120});
  EXPECT_EQ(taps, 1);
}

TEST_F(ViewTreeTest, ButtonStatesFallBackToNormal) {
  Button b(ButtonType::Custom);
  b.setTitle("开始进入");
  b.setTitle("按下", ControlState::Highlighted);
  EXPECT_EQ(b.currentTitle(), "开始进入");
  b.setHighlighted(true);
  EXPECT_EQ(b.currentTitle(), "按下");
  b.setEnabled(false);
  // The disabled state has no title of its own, so the normal one shows, not the highlighted one.
  EXPECT_EQ(b.currentTitle(), "开始进入");
  EXPECT_EQ(b.titleColor(), Color::white());
  // The default title colour depends on the button's type.
  EXPECT_EQ(Button(ButtonType::System).titleColor(), Color::rgb(0, 122, 255));
}

TEST_F(ViewTreeTest, TextFieldTakesFocusAndTypedText) {
  auto field = std::make_shared<TextField>(Rect{20, 200, 300, 40});
  auto other = std::make_shared<TextField>(Rect{20, 300, 300, 40});
  window->addSubview(field);
  window->addSubview(other);
  int changes = 0;
  field->addTarget(platform::callable_fn<void()>(owner.get(), [&] { ++changes; }), ControlEvent::EditingChanged);
  driver->type("lost");  // nothing has focus yet
  driver->tap({100, 220});
  EXPECT_TRUE(field->isFirstResponder());
  driver->type("ab");
  driver->type("中文");
  driver->backspace();
  // Backspace takes away a whole character, not the last byte of its UTF-8 form.
  EXPECT_EQ(field->text(), "ab中");
  // One change for each of the two typed strings, however long, and one for the backspace; the
  // lost text adds none.
  EXPECT_EQ(changes, 3);
  field->setSecureTextEntry(true);
  // One dot per character: the text has three characters but five bytes.
  EXPECT_EQ(field->displayText(), "●●●");
  // A tap on the other field moves the focus, so the next text goes there and the first field
  // keeps its own.
  driver->tap({100, 320});
  driver->type("x");
  EXPECT_EQ(field->text(), "ab中");
  EXPECT_EQ(other->text(), "x");
}

TEST_F(ViewTreeTest, DoubleTapCountsTwoTapsCloseInTimeAndPlace) {
  struct Probe : View {
    using View::View;
    int lastCount = 0;
    // Keeps the count of the touch that ended last, so after a double tap it holds that of the
    // second tap.
    void touchesEnded(const Touch& t) override { lastCount = t.tapCount; }
  };
  auto probe = std::make_shared<Probe>(Rect{0, 0, 375, 667});
  window->addSubview(probe);
  driver->doubleTap({50, 50});
  EXPECT_EQ(probe->lastCount, 2);
  // The same place is tapped again, but a second later, so the count starts over at 1.
  advance(1000);
  driver->tap({50, 50});
  EXPECT_EQ(probe->lastCount, 1);
}

}  // namespace
}  // namespace platform::native

namespace platform::native {
namespace {

// Records what the stage passes on. One call of touches is kept as one batch, and a backspace is
// written as "<" into the same string as typed text, so their order can be checked.
struct StageProbe : StageView::Input {
  std::vector<std::vector<platform::TouchSample>> batches;
  std::string text;
  void touches(const std::vector<platform::TouchSample>& s) override { batches.push_back(s); }
  void typed(const std::string& t) override { text += t; }
  void backspace() override { text += "<"; }
};

TEST_F(ViewTreeTest, StageViewTurnsFingersIntoStagePixelsAndTakesTheKeyboard) {
  // The stage has twice as many pixels as the view has points, so a touch at (100, 200) arrives as
  // (200, 400).
  auto stage = std::make_shared<StageView>(Rect{0, 0, 375, 667}, 750, 1334);
  window->addSubview(stage);
  auto probe = std::make_shared<StageProbe>();
  stage->setInput(probe);
  driver->type("lost");  // not focused yet
  // The last argument holds the modifier that adds a second finger, mirrored across the stage's
  // width: for a finger at 120 * 2 = 240 it is at 750 - 240 = 510. The next two calls leave it out
  // and still give two samples, so the choice made at the start lasts until the finger lifts.
  window->sendTouch(TouchPhase::Began, {100, 200}, true);
  window->sendTouch(TouchPhase::Moved, {120, 210});
  window->sendTouch(TouchPhase::Ended, {120, 210});
  ASSERT_EQ(probe->batches.size(), 3u);
  // Stops the test before the checks below index a second sample that is not there.
  for (const auto& b : probe->batches) ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(probe->batches[0][0].x, 200);
  EXPECT_EQ(probe->batches[0][0].y, 400);
  EXPECT_EQ(probe->batches[1][1].x, 750 - 240);
  EXPECT_EQ(probe->batches[2][1].phase, platform::TouchPhase::Ended);
  // The touches above also gave the stage the focus, so this text arrives where "lost" did not.
  driver->type("好");
  driver->backspace();
  EXPECT_EQ(probe->text, "好<");
  driver->tap({10, 10});
  EXPECT_EQ(probe->batches.back().size(), 1u);  // no modifier: one finger
}

// The stage's picture is drawn in place, let go while no screen shows it
// (the view is black then) and drawn again by the next frame: what shows is
// the frame drawn last, never the one before the release.
TEST_F(ViewTreeTest, StageViewDrawsItsFrameInPlaceAndDrawsAgainAfterLettingItGo) {
  auto stage = std::make_shared<StageView>(Rect{0, 0, 10, 10}, 20, 20);
  // Makes a painter for one colour. It captures the colour by value, as it runs after fill has
  // returned, and checks that it is handed a picture of the stage's size, not the view's.
  auto fill = [](uint32_t argb) {
    return [argb](platform::BitmapData& picture) {
      EXPECT_EQ(picture.width(), 20);
      EXPECT_EQ(picture.height(), 20);
      picture.fillRect(picture.rect(), argb);
    };
  };
  // Renders the view itself, so the colour is what a screen would show, not just what the picture
  // holds.
  auto shown = [&] { return Snapshot::render(*stage, {1})->getPixel(5, 5); };
  stage->presentDrawn(fill(0xFFFF0000));
  // A raw pointer, used only to compare identity; it does not keep the picture alive, so the
  // release below is not held up by the test.
  const platform::BitmapData* first = stage->picture().get();
  EXPECT_EQ(shown(), 0xFF0000u);
  stage->presentDrawn(fill(0xFF00FF00));
  EXPECT_EQ(stage->picture().get(), first);  // the same picture, drawn again
  EXPECT_EQ(shown(), 0x00FF00u);
  const uint64_t before = View::changeCount();
  stage->releasePicture();
  EXPECT_EQ(stage->picture(), nullptr);
  EXPECT_GT(View::changeCount(), before);  // the window draws the black view
  EXPECT_EQ(shown(), 0x000000u);
  stage->presentDrawn(fill(0xFF0000FF));
  EXPECT_EQ(shown(), 0x0000FFu);
  // Three frames were presented; the release and the renderings in between do not count.
  EXPECT_EQ(stage->framesPresented(), 3);
}

}  // namespace
}  // namespace platform::native
