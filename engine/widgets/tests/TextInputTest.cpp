#include <gtest/gtest.h>

#include "engine/widgets/TextInput.h"
#include "engine/widgets/tests/WidgetStage.h"
#include "platform/scene/Quad.h"
#include "platform/scene/TouchEvent.h"

using platform::Value;
using tarvine::TextInput;

namespace {

class TextInputTest : public widgettest::WidgetStage {
 protected:
  // An input 1000 x 100 at y 1500: the bar's cover darkens everything above
  // 1500, the entry box spans x 50..810, y 1520..1620, the confirm button
  // x 840..970, y 1530..1610.
  std::shared_ptr<TextInput> makeInput() {
    auto input = place(std::make_shared<TextInput>(), 40, 1500, 1000, 100);
    input->setSize(30);
    return input;
  }
  size_t onOverlay() const { return graph->nativeOverlay()->numChildren(); }
};

TEST_F(TextInputTest, ShowingPutsTheBarOnTheOverlay) {
  auto input = makeInput();
  // The root view outlives this test body (the fixture disposes it, and the
  // input's disposal hides the bar once more): the counter is bound to an
  // owner that ends with the body.
  auto resetsOwner = std::make_shared<int>(0);
  int& resets = *resetsOwner;
  root->addEventListener("resetmButton",
                         platform::callable_fn(resetsOwner, [&resets](platform::Event&) { ++resets; }));
  EXPECT_EQ(onOverlay(), 0u);
  input->show();
  ASSERT_EQ(onOverlay(), 5u);
  EXPECT_EQ(graph->nativeOverlay()->getChildAt(0), input->cover());
  EXPECT_EQ(graph->nativeOverlay()->getChildAt(2), input->textField());
  EXPECT_NEAR(input->entryBox()->x(), 50, 1e-9);
  EXPECT_NEAR(input->entryBox()->y(), 1520, 1e-9);
  EXPECT_NEAR(input->confirmButton()->x(), 840, 1e-9);
  EXPECT_NEAR(input->textField()->width(), 760 - 40, 1e-9);
  EXPECT_EQ(input->confirmCaption()->text(), "确定");
  EXPECT_TRUE(nativeStage->isSoftKeyboardActive());
  EXPECT_EQ(nativeStage->focus(), input->textField().get());

  // A second show reuses the same pieces.
  auto cover = input->cover();
  input->show();
  EXPECT_EQ(input->cover(), cover);
  EXPECT_EQ(onOverlay(), 5u);

  input->hide();
  EXPECT_EQ(onOverlay(), 0u);
  EXPECT_FALSE(input->isShowing());
  EXPECT_EQ(resets, 1);
}

TEST_F(TextInputTest, CoverTapsHideRaiseOrSwallow) {
  auto input = makeInput();
  // Something of the scene graph under the bar that must never hear those taps.
  auto under = std::make_shared<platform::Quad>(kWidth, kHeight, 0x00FF00);
  root->addChildAt(under, 0);
  int touchesUnder = 0;
  under->on("touch", [&](platform::Event&) { ++touchesUnder; });
  input->show();

  // Inside the white box, beside the field: the keyboard is asked for again, the bar stays.
  int requests = nativeStage->softKeyboardRequests();
  driver->tap(58, 1570);
  frame(2);
  EXPECT_TRUE(input->isShowing());
  EXPECT_GT(nativeStage->softKeyboardRequests(), requests);

  // On the dark bar beside the box: nothing, but swallowed.
  driver->tap(820, 1650);
  frame(2);
  EXPECT_TRUE(input->isShowing());

  // Above the bar: hidden one frame later.
  driver->tap(500, 700);
  EXPECT_TRUE(input->isShowing());
  frame(2);
  EXPECT_FALSE(input->isShowing());
  EXPECT_EQ(touchesUnder, 0);

  // The confirm button hides it as well.
  input->show();
  driver->tap(900, 1570);
  frame(2);
  EXPECT_FALSE(input->isShowing());
}

TEST_F(TextInputTest, ByteLimitHoldsForTheWholeText) {
  auto input = makeInput();
  input->show();
  auto field = input->textField();
  // No limit by default.
  EXPECT_TRUE(field->simulateTyping(std::string(300, 'x')));
  input->setText("");

  input->setMaxChars(10);
  struct Step {
    const char* typed;
    bool accepted;
    const char* text;
  };
  // Chinese characters take three bytes each; a paste cannot pass the limit.
  const Step steps[] = {{"abcdefgh", true, "abcdefgh"},
                        {"你", false, "abcdefgh"},
                        {"ij", true, "abcdefghij"},
                        {"k", false, "abcdefghij"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.typed);
    EXPECT_EQ(field->simulateTyping(s.typed), s.accepted);
    EXPECT_EQ(input->text(), s.text);
  }
  input->setText("");
  EXPECT_TRUE(field->simulateTyping("你好"));
  EXPECT_FALSE(field->simulateTyping("你好"));  // 12 bytes
  EXPECT_EQ(input->text(), "你好");
}

TEST_F(TextInputTest, ChangeAndFocusHandlers) {
  auto input = makeInput();
  Value context = Value::map();
  int scriptCalls = 0;
  std::string seenType;
  context.set("onName", Value::function([&](const platform::ValueList& args) {
                ++scriptCalls;
                if (!args.empty()) seenType = args[0].get("type").toString();
                return Value();
              }));
  input->setContext(context);
  input->setConstraintValue("onChange", Value("onName"));  // script text, as a layout gives it
  input->setOnChange(Value(42));                             // ignored: the handler stays
  input->show();
  input->textField()->simulateTyping("a");
  EXPECT_EQ(scriptCalls, 1);
  EXPECT_EQ(seenType, "change");

  int functionCalls = 0;
  input->setOnChange(Value::function([&](const platform::ValueList&) {
    ++functionCalls;
    return Value();
  }));
  input->textField()->simulateTyping("b");
  EXPECT_EQ(functionCalls, 1);
  EXPECT_EQ(scriptCalls, 1);

  std::vector<std::string> seen;
  input->on(TextInput::EVENT_REQUEST_SOFTKEYBOARD, [&](platform::Event& e) { seen.push_back(e.type()); });
  input->on(TextInput::EVENT_HIDE_SOFTKEYBOARD, [&](platform::Event& e) { seen.push_back(e.type()); });
  int focusIn = 0, focusOut = 0;
  input->setOnFocusIn(Value::function([&](const platform::ValueList&) {
    ++focusIn;
    return Value();
  }));
  input->setOnFocusOut(Value::function([&](const platform::ValueList&) {
    ++focusOut;
    return Value();
  }));
  nativeStage->setFocus(nullptr);
  nativeStage->setFocus(input->textField().get());
  EXPECT_EQ(seen, (std::vector<std::string>{"event.hideSoftKeyboard", "event.requestSoftKeyboard"}));
  EXPECT_EQ(focusOut, 1);
  EXPECT_EQ(focusIn, 1);
}

TEST_F(TextInputTest, VisibilityFormatAndDisposal) {
  auto input = makeInput();
  input->setConstraintValue("visible", Value(false));
  EXPECT_FALSE(input->textField()->visible());
  EXPECT_FALSE(input->textField()->mouseEnabled());
  EXPECT_TRUE(input->platform::DisplayObject::visible());  // the control itself stays visible
  input->setVisible(true);

  input->setFont("黑体");
  input->setColor(0x336699);
  EXPECT_EQ(input->textField()->defaultTextFormat().font.value_or(""), "黑体");
  EXPECT_EQ(input->textField()->textColor(), 0x336699u);
  EXPECT_EQ(input->size(), 30);
  input->setRestrict(Value("0-9"));
  EXPECT_EQ(input->restrict().toString(), "0-9");

  // Hit where the native field lies, with the point's coordinates taken as they are.
  input->show();
  auto box = input->textField()->getBounds(nullptr);
  EXPECT_GT(box.height, 20);  // one line high while empty
  EXPECT_EQ(input->hitTest(platform::Point(box.x + 5, box.y + box.height * 0.5), true), input.get());
  EXPECT_EQ(input->hitTest(platform::Point(5, 5), true), nullptr);

  int changes = 0;
  input->setOnChange(Value::function([&](const platform::ValueList&) {
    ++changes;
    return Value();
  }));
  input->dispose();
  EXPECT_EQ(onOverlay(), 0u);
  input->textField()->simulateTyping("1");
  EXPECT_EQ(changes, 0);
}

}  // namespace
