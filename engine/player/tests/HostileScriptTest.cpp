// Play-script text from outside: the reader stays linear, and what the
// writer writes reads back to the same statements.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/player/PlayScript.h"
#include "engine/player/PlayScriptWriter.h"
#include "engine/player/tests/ScriptTestUtil.h"

namespace tarvine {
namespace {

using test::describe;

std::vector<std::string> statements(const std::string& text) {
  PlayScript script(text);
  std::vector<std::string> out;
  for (const auto& item : *script.loadStack()) out.push_back(describe(*item));
  return out;
}

// Writes every statement of text and reads the result back.
std::string rewritten(const std::string& text) {
  PlayScript script(text);
  EXPECT_EQ(script.parseError(), "") << text;
  return PlayScriptWriter::write(*script.loadStack(), script.actionScript().toString());
}

TEST(HostileScript, QuotesAndBackslashesAreReadInLinearTime) {
  // Each quote here has no closing quote; the reader used to rescan the
  // rest of the line from every one of them (a megabyte took hours).
  std::string text = "B1.x=";
  for (int i = 0; i < 512 * 1024; ++i) text += "\"\\";
  const auto items = statements(text);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].substr(0, 12), "0|~|B1|~|x|[");
  // A quote that closes still guards its separators; after an unclosed one
  // the separators count again.
  EXPECT_EQ(statements(R"(B1.t="a;b";B1.u="c\";B1.v=2;)"),
            (std::vector<std::string>{R"(0|~|B1|~|t|["a;b"])", R"(0|~|B1|~|u|["c\\"])", "0|~|B1|~|v|[2]"}));
}

TEST(HostileScript, EmptyNamesAreWrittenSoTheyReadBack) {
  struct Case {
    std::string text;
    std::string written;
  } cases[] = {
      {".z", ".z;\n"},
      {"=3", "=3;\n"},
      {"=.f(1)", "=.f(1);\n"},
      {"B1.=lay(", "B1.=\"{lay(}\";\n"},
      {"d=-1.5;B1.=lay(", "d=-1.5;B1.=\"{lay(}\";\n"},
  };
  for (const auto& c : cases) {
    const std::string text = rewritten(c.text);
    EXPECT_EQ(text, c.written + "<Script>\n</Script>\n") << c.text;
    EXPECT_EQ(statements(text), statements(c.text)) << c.text;
  }
  // An object with nothing after its dot does not read back as written: refused.
  auto item = std::make_shared<PlayScriptItem>();
  item->object = "B1";
  EXPECT_THROW(PlayScriptWriter::writeItem(*item), std::invalid_argument);
}

TEST(HostileScript, TextsThatAreNotUtf8KeepTheirBytesThroughSaves) {
  const std::string cases[] = {
      "B1.x=\xff\\",          // a bare expression
      "B1.x=\"\xff\\\"",      // a quoted text
      "B1.x=\"\xff\\\\\\\"",  // escapes that JSON would decode if it could
      "B1.x=\"a\xc3\"",       // a cut character, no backslash
  };
  for (const std::string& text : cases) {
    const auto once = statements(text);
    std::string saved = rewritten(text);
    for (int save = 0; save < 3; ++save) {
      EXPECT_EQ(statements(saved), once) << text;
      saved = rewritten(saved);
    }
  }
  EXPECT_EQ(statements("B1.x=\xff\\"), std::vector<std::string>{"0|~|B1|~|x|[\"{\xff\\\\}\"]"});
}

}  // namespace
}  // namespace tarvine
