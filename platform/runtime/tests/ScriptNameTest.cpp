#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/ScriptName.h"

namespace platform {
namespace {

// The names pages hand over for their answers; the page bridges of the shell
// and of the stage both ask this one check.
TEST(ScriptNameTest, OnlyIdentifierPathsNameAnswers) {
  const std::vector<std::string> names = {
      "a", "page.answer", "$x._y1", "StageWebViewBridge.doCall", "_", std::string(ScriptName::kMaxBytes, 'a'),
  };
  for (const std::string& name : names) EXPECT_TRUE(ScriptName::isIdentifierPath(name)) << name;

  const std::vector<std::string> hostile = {
      "",
      ".a",
      "a.",
      "a..b",
      "1a",
      "a.1b",
      "alert(1)",
      "a;b",
      "a b",
      "a['b']",
      "a[0]",
      "a-b",
      "a=b",
      "a/**/",
      "a,b",
      "a'",
      "a\"",
      "`a`",
      "a\nb",
      "a\rb",
      std::string("a\0b", 3),
      "a\xE2\x80\xA8",  // U+2028, a line break to the script parser
      "\xC3\xA9t\xC3\xA9",
      "[SWVMethod]x",
      "cb);alert(1);//",
      "});fetch('//evil.example');({",
      std::string(ScriptName::kMaxBytes + 1, 'a'),
  };
  for (const std::string& name : hostile) EXPECT_FALSE(ScriptName::isIdentifierPath(name)) << name;
}

}  // namespace
}  // namespace platform
