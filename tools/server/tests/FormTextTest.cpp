// The form and JSON text the stand-in services read and write: escapes that
// decode and ones kept as they stand, repeated fields by the caller's rule,
// and strings written as JSON literals.

#include <gtest/gtest.h>

#include "tools/server/FormText.h"

using tools::RepeatedField;

TEST(FormTextTest, PercentDecodeKeepsMalformedEscapes) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"a+b", "a b"},         {"%41%62", "Ab"},       {"%e4%b8%ad", "\xe4\xb8\xad"},
      {"%", "%"},             {"%4", "%4"},           {"100%", "100%"},
      {"%zz", "%zz"},         {"%+1", "% 1"},         {"%-1", "%-1"},
      {"%00x", std::string("\0x", 2)}, {"a%2", "a%2"}, {"%%41", "%A"},
  };
  for (const auto& c : cases) EXPECT_EQ(tools::percentDecode(c.in), c.out) << c.in;
}

TEST(FormTextTest, RepeatedFieldsFollowTheCallersRule) {
  const std::string text = "a=1&b&a=2&&c%3D=x%26y&=z";
  auto first = tools::formFields(text, RepeatedField::KeepFirst);
  auto last = tools::formFields(text, RepeatedField::KeepLast);
  EXPECT_EQ(first.at("a"), "1");
  EXPECT_EQ(last.at("a"), "2");
  for (auto* fields : {&first, &last}) {
    EXPECT_EQ(fields->at("b"), "");
    EXPECT_EQ(fields->at("c="), "x&y");
    EXPECT_EQ(fields->at(""), "z");
    EXPECT_EQ(fields->size(), 4u);
  }
  EXPECT_TRUE(tools::formFields("", RepeatedField::KeepLast).empty());
}

TEST(FormTextTest, JsonTextEscapesQuotesBackslashesAndControlBytes) {
  EXPECT_EQ(tools::jsonText("plain"), "\"plain\"");
  EXPECT_EQ(tools::jsonText("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(tools::jsonText(std::string("\n\x01\0", 3)), "\"\\u000a\\u0001\\u0000\"");
  EXPECT_EQ(tools::jsonText("中"), "\"中\"");
}
