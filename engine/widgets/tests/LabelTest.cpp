/*
 * Checks that a label hands its text, font, colour, alignment and size on to an inner text field.
 * The first test sets the properties by name, as a layout does, and reads them back from the
 * field; the second sets sizes through the label and watches which of them reach the field.
 */
#include <gtest/gtest.h>

#include "engine/widgets/Label.h"
#include "engine/widgets/tests/WidgetStage.h"

using platform::Value;
using tarvine::Label;

namespace {

using LabelTest = widgettest::WidgetStage;

TEST_F(LabelTest, TextAreaAndForwardedProperties) {
  auto label = std::make_shared<Label>();
  EXPECT_EQ(label->width(), 100);  // a 100 x 100 text area until told otherwise
  EXPECT_EQ(label->height(), 100);
  EXPECT_EQ(label->fontName(), "Verdana");
  EXPECT_EQ(label->fontSize(), 12);
  EXPECT_EQ(label->color(), 0u);
  // The getters above already answer, but the text field becomes a child when the label is added
  // to the root.
  EXPECT_EQ(label->numChildren(), 0);
  root->addChild(label);
  ASSERT_EQ(label->numChildren(), 1);
  EXPECT_EQ(label->getChildAt(0), label->textField());

  // By name, as a layout sets them.
  const std::pair<const char*, Value> settings[] = {
      {"text", Value("你好")},      {"fontName", Value("黑体")},   {"fontSize", Value("30")},
      {"color", Value("0xFF0000")}, {"bold", Value(true)},       {"italic", Value(true)},
      {"underline", Value(true)},   {"textHAlign", Value("right")}, {"textVAlign", Value("bottom")},
      {"border", Value(true)}};
  // Numbers may come as strings, as from XML: "30" is read back as 30 and "0xFF0000" as the colour
  // 0xFF0000.
  for (const auto& [name, value] : settings) label->setConstraintValue(name, value);
  const auto& field = *label->textField();
  EXPECT_EQ(field.text(), "你好");
  EXPECT_EQ(field.fontName(), "黑体");
  EXPECT_EQ(field.fontSize(), 30);
  EXPECT_EQ(field.color(), 0xFF0000u);
  EXPECT_TRUE(field.bold() && field.italic() && field.underline() && field.border());
  EXPECT_EQ(field.hAlign(), "right");
  EXPECT_EQ(field.vAlign(), "bottom");
  EXPECT_EQ(label->getConstraintValue("color").toNumber(), 0xFF0000);
}

TEST_F(LabelTest, SizeGoesStraightToTheTextArea) {
  auto label = std::make_shared<Label>("Verdana", 12, 0x333333, true);
  root->addChild(label);
  label->setWidth(300);
  EXPECT_EQ(label->textField()->width(), 300);
  EXPECT_DOUBLE_EQ(label->scaleX(), 1.0);  // the label itself is not stretched
  // Changes the field behind the label's back. The label still remembers 300, so setting 300 again
  // is no change for it and the field keeps 250.
  label->textField()->setWidth(250);
  label->setWidth(300);  // the same value again does nothing
  EXPECT_EQ(label->textField()->width(), 250);
  label->setHeight(40);
  EXPECT_EQ(label->height(), 40);
  EXPECT_TRUE(label->bold());
  EXPECT_EQ(label->color(), 0x333333u);
}

}  // namespace
