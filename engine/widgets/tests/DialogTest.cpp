/*
 * Checks the Dialog sheet on a simulated stage: row types and placement, choices and their
 * callbacks, the backdrop, and the slide-in. Each test makes a dialog covering the stage, fills it
 * with labels and matching callbacks, shows it, and then taps rows found by their index in the
 * column. Recorders append names to the fixture's calls list, which tells which choice ran.
 * Because closing by a choice empties the labels and callbacks, the dialog is filled again before
 * it is reopened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/Dialog.h"
#include "engine/widgets/tests/WidgetStage.h"
#include "platform/tween/Transitions.h"

using platform::Value;
using tarvine::Dialog;
using tarvine::TextButton;

namespace {

class DialogTest : public widgettest::WidgetStage {
 protected:
  std::shared_ptr<Dialog> makeDialog() {
    auto d = std::make_shared<Dialog>();
    d->setFontSize(40);
    d->setGap(20);
    d->setButtonWidth(800);
    d->setBackgroundColor(0x000000);
    d->setBackgroundAlpha(0.5);
    return place(d, 0, 0, kWidth, kHeight);
  }

  // The returned function writes to the fixture through this, so it must not outlive the test.
  Value recorder(const std::string& name) {
    return Value::function([this, name](const platform::ValueList&) {
      calls.push_back(name);
      return Value();
    });
  }

  // Labels and callbacks are matched by index, so both arrays are built in the same loop and have
  // equal length.
  void fill(Dialog& d, const std::vector<std::string>& texts) {
    Value labels = Value::array(), callbacks = Value::array();
    for (const auto& t : texts) {
      labels.push(Value(t));
      callbacks.push(recorder(t));
    }
    d.setButtonTexts(labels);
    d.setCallBacks(callbacks);
  }

  std::vector<std::string> rowTypes(const Dialog& d) const {
    std::vector<std::string> types;
    // The cast is unchecked, so this holds as long as every child of the column is a TextButton,
    // the title and cancel rows included.
    for (const auto& child : d.column()->children())
      types.push_back(std::static_pointer_cast<TextButton>(child)->type());
    return types;
  }

  // The stage point in the middle of a row.
  platform::Point middleOf(const Dialog& d, int row) const {
    auto b = d.column()->getChildAt(row)->getBounds(nullptr);
    return platform::Point(b.x + b.width / 2, b.y + b.height / 2);
  }

  std::vector<std::string> calls;
};

TEST_F(DialogTest, RowsFollowTheirPlaceInTheSheet) {
  auto d = makeDialog();
  using Types = std::vector<std::string>;
  // The type depends on the row's place and on the number of choices. The last of three is
  // "buttom" with or without a title, but a single choice is "top" when alone and "middle" under a
  // title.
  struct Case {
    const char* title;
    std::vector<std::string> choices;
    Types types;
  };
  const Case cases[] = {
      {"标题", {"a", "b", "c"}, Types{"title", "middle", "middle", "buttom"}},
      {"", {"a", "b", "c"}, Types{"top", "middle", "buttom"}},
      {"", {"a"}, Types{"top"}},
      {"标题", {"a"}, Types{"title", "middle"}},
  };
  // One dialog serves all the cases, so it is hidden at the end of each round and shown afresh
  // with the next set of rows.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " / " + std::to_string(c.choices.size()));
    d->setTitleText(c.title);
    fill(*d, c.choices);
    d->show();
    EXPECT_EQ(rowTypes(*d), c.types);
    d->hide();
  }
  // A top row is blue, the others grey.
  d->setTitleText("");
  fill(*d, {"a", "b"});
  d->show();
  auto top = std::static_pointer_cast<TextButton>(d->column()->getChildAt(0));
  auto next = std::static_pointer_cast<TextButton>(d->column()->getChildAt(1));
  EXPECT_EQ(top->textField()->getTextFormat().color.value_or(0), 0x4C65FFu);
  EXPECT_EQ(next->textField()->getTextFormat().color.value_or(0), 0x555555u);
  // Rows stack without gaps; the sheet is centred.
  EXPECT_DOUBLE_EQ(next->y(), top->height());
  // The sheet is as wide as the buttonWidth of 800 from makeDialog(), and half of what remains
  // lies on its left.
  EXPECT_DOUBLE_EQ(d->column()->x(), (kWidth - 800) * 0.5);
  EXPECT_NEAR(d->column()->y(), (kHeight - d->column()->height()) * 0.5, 1e-9);
}

TEST_F(DialogTest, ChoiceRunsItsCallbackThenCloses) {
  auto d = makeDialog();
  int hidden = 0;
  d->setTitleText("分享到");
  d->setCancelText("取消");
  fill(*d, {"微信", "微博"});
  d->setOnHideComplete(Value::function([&](const platform::ValueList&) {
    ++hidden;
    return Value();
  }));
  d->show();
  EXPECT_TRUE(d->isShowing());
  // While the dialog is open the root takes no touches; closing must give them back, as checked
  // after the choice.
  EXPECT_FALSE(root->touchable());
  // The cancel row sits one gap below the last choice.
  auto last = d->column()->getChildAt(2);
  // The column holds title 0, choices 1 and 2, then cancel 3. The 20 in the check below is the gap
  // set in makeDialog().
  auto cancel = d->column()->getChildAt(3);
  EXPECT_DOUBLE_EQ(cancel->y(), last->y() + last->height() + 20);

  // The title row does nothing.
  auto title = middleOf(*d, 0);
  driver->tap(title.x, title.y);
  EXPECT_TRUE(d->isShowing());

  // Row 2 is the second choice, because the title takes row 0.
  auto second = middleOf(*d, 2);
  driver->tap(second.x, second.y);
  EXPECT_EQ(calls, std::vector<std::string>{"微博"});
  EXPECT_FALSE(d->isShowing());
  EXPECT_TRUE(root->touchable());
  EXPECT_EQ(d->buttonTexts().length(), 0u);
  EXPECT_EQ(d->callBacks().length(), 0u);
  EXPECT_EQ(hidden, 1);
  // The handler is dropped once it has run, so it has to be set again for each showing that needs
  // it.
  EXPECT_TRUE(d->onHideComplete().isNull());
  EXPECT_EQ(graph->nativeOverlay()->numChildren(), 0);

  // The cancel row only closes.
  fill(*d, {"微信"});
  d->show();
  // Title and cancel text survive the hide, unlike the choices. The rows are now title 0, the
  // single choice 1 and cancel 2.
  auto c = middleOf(*d, 2);
  driver->tap(c.x, c.y);
  EXPECT_FALSE(d->isShowing());
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(hidden, 1);  // cleared after the first hide
}

TEST_F(DialogTest, BackdropClosesOnlyWhenEnabledAndSwallowsTouches) {
  auto d = makeDialog();
  int touchesUnder = 0;
  // The listener on the root counts touches that get through the dialog; it must stay at 0 for
  // both backdrop settings.
  root->on("touch", [&](platform::Event&) { ++touchesUnder; });
  fill(*d, {"a"});
  d->setBackgroundEnabled(false);
  d->show();
  // (20, 20) is near the stage's corner, outside the centred sheet, so the tap lands on the
  // backdrop.
  driver->tap(20, 20);
  EXPECT_TRUE(d->isShowing());
  d->hide();

  fill(*d, {"a"});
  d->setBackgroundEnabled(true);
  d->show();
  driver->tap(20, 20);
  EXPECT_FALSE(d->isShowing());
  // Closing by the backdrop runs no choice's callback.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(touchesUnder, 0);
  d->hide();  // hiding again does nothing
  EXPECT_FALSE(d->isShowing());
}

TEST_F(DialogTest, UpSlidesInWithBackOut) {
  auto d = makeDialog();
  fill(*d, {"a", "b"});
  d->setShowType("up");
  d->show();
  double columnHeight = d->column()->height();
  // In "up" mode the sheet comes to rest 40 above the lower edge instead of being centred. It
  // starts at kHeight, just below the visible area.
  double rest = kHeight - columnHeight - 40;
  EXPECT_DOUBLE_EQ(d->column()->y(), kHeight);
  // 300 is half of the slide's duration, hence easeOutBack at 0.5 in the expected position.
  advance(300);
  EXPECT_NEAR(d->column()->y(), kHeight + (rest - kHeight) * platform::Transitions::easeOutBack(0.5), 1e-6);
  double highest = d->column()->y();
  for (int i = 0; i < 30; ++i) {
    frame();
    // y grows downwards, so the smallest value seen is the highest point the sheet reached.
    highest = std::min(highest, d->column()->y());
  }
  EXPECT_LT(highest, rest);  // overshoots, then settles
  EXPECT_DOUBLE_EQ(d->column()->y(), rest);
  d->hide();

  // "down" shows in place, as "none" does; hiding during the slide stops it harmlessly.
  fill(*d, {"a"});
  d->setShowType("down");
  d->show();
  EXPECT_NEAR(d->column()->y(), (kHeight - d->column()->height()) * 0.5, 1e-9);
  d->hide();
  fill(*d, {"a"});
  d->setShowType("up");
  d->show();
  advance(100);
  d->hide();
  advance(1000);
  EXPECT_FALSE(d->isShowing());
  // An empty juggler shows that hiding took the unfinished slide out, so nothing goes on moving
  // the closed sheet.
  EXPECT_EQ(platform::Juggler::main().size(), 0u);
}

}  // namespace
