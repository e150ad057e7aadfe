/*
 * Checks how script text becomes a list of statements, the indexes of its steps and the joined
 * text of its script sections. Most tests pass text through parse(), where describe() flattens
 * each statement to "delay|variable|object|function|property|[arguments]" with ~ for an absent
 * part, so a table row compares whole statements as strings. The remaining tests hold a PlayScript
 * themselves to look at state that lasts between calls: parseScript() adds to what is already
 * there until clear() empties it. Bad input shows as a false return and a parseError() text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/Base64.h"
#include "engine/player/PlayScript.h"
#include "engine/player/StepItemInfo.h"
#include "engine/player/tests/ScriptTestUtil.h"
#include "platform/core/RunLoop.h"

namespace tarvine {
namespace {

using test::describe;

// Written with the keys in the order describe() prints them, so the same text serves as input and
// as expected output.
const char* kStep =
    R"({"s":1,"c":{"a":null,"x":0,"y":0,"z":0,"f":40,"s":0},"sc":{"a":null,"x":0,"y":0,"z":0,"f":40,"s":0},"r":[],"sr":[]})";

// The check on parseError() does not stop the helper, so after a bad statement the caller still
// compares what was read before it.
std::vector<std::string> parse(const std::string& text) {
  PlayScript script(text);
  EXPECT_EQ(script.parseError(), "") << text;
  std::vector<std::string> out;
  for (const auto& item : *script.loadStack()) out.push_back(describe(*item));
  return out;
}

// items holds one described statement per entry, in script order; text that yields fewer or more
// statements than listed fails the comparison.
struct Case {
  const char* name;
  std::string text;
  std::vector<std::string> items;
};

TEST(PlayScriptParse, StatementForms) {
  const std::string step = std::string("S=") + kStep;
  // A delay is not a statement of its own: it waits for the next one, even on a later line, so
  // "B1.x=1;d=3;\nB1.y=2;" gives delays 0 and 3. Text that misses the delay form falls through to
  // the ordinary forms: "d= 1.5;" is split at the dot and reads property 5 of object 1 into
  // variable d. A bare value that is neither number nor quoted text is kept as text in braces, so
  // false becomes "{false}".
  const Case cases[] = {
      {"step", step, {std::string("0|S|~|~|~|[") + kStep + "]"}},
      {"lower-case step", std::string("s=") + kStep, {std::string("0|S|~|~|~|[") + kStep + "]"}},
      {"call with result name",
       R"(S1=addScene("S1",16777215,"920000000000000000001");)",
       {R"(0|S1|~|addScene|~|["S1",16777215,"920000000000000000001"])"}},
      {"call on an object",
       R"(Subtitle.setting("simhei",24,16777215,0);)",
       {R"(0|~|Subtitle|setting|~|["simhei",24,16777215,0])"}},
      {"subtitle in Base64", R"(Subtitle.play("5L2g5aW9");)", {R"(0|~|Subtitle|play|~|["你好"])"}},
      {"subtitle decoding to nothing stays", R"(Subtitle.play("");)", {R"(0|~|Subtitle|play|~|[""])"}},
      {"number assignment", "B1.x=120;", {"0|~|B1|~|x|[120]"}},
      {"hex number assignment", "B1.x=0x10;", {"0|~|B1|~|x|[16]"}},
      {"empty assignment is 0", "B1.x=;", {"0|~|B1|~|x|[0]"}},
      {"double-quoted text", R"(B1.alias="B2";)", {R"(0|~|B1|~|alias|["B2"])"}},
      {"single-quoted text", "B1.alias='B2';", {R"(0|~|B1|~|alias|["B2"])"}},
      {"text without closing quote", "B1.alias='B2", {R"(0|~|B1|~|alias|["B2"])"}},
      {"expression", "B1.visible=false;", {R"(0|~|B1|~|visible|["{false}"])"}},
      {"property read", "px=B1.x;", {"0|px|B1|~|x|[]"}},
      {"property read without variable", "B1.x", {"0|~|B1|~|x|[]"}},
      {"empty call", "B1.play();", {"0|~|B1|play|~|[]"}},
      {"call without closing parenthesis", "B1.play(", {"0|~|B1|play|~|[]"}},
      {"call on the film root", "finality();", {"0|~|~|finality|~|[]"}},
      {"delay",
       R"(d=2.5;B1.play("930000000000000000001",1);)",
       {R"(2.5|~|B1|play|~|["930000000000000000001",1])"}},
      {"upper-case delay", "D=1.5;B1.x", {"1.5|~|B1|~|x|[]"}},
      {"negative delay", "d=-0.5;B1.x=1", {"-0.5|~|B1|~|x|[1]"}},
      {"blank after d= is no delay", "d= 1.5;", {"0|d|1|~|5|[]"}},
      {"exponent is no delay", "d=1e3;", {"0|d|~|~|1e3|[]"}},
      {"second delay wins", "d=1;d=2;B1.x=3", {"2|~|B1|~|x|[3]"}},
      {"delay carries to the next line", "B1.x=1;d=3;\nB1.y=2;", {"0|~|B1|~|x|[1]", "3|~|B1|~|y|[2]"}},
      {"delay at the end is dropped", "B1.x=3;d=4;", {"0|~|B1|~|x|[3]"}},
      {"comments", "// all of it\nB1.x=1; // the rest;\n  //indented", {"0|~|B1|~|x|[1]"}},
      {"blank statements", " ; ;B1.x=1;;", {"0|~|B1|~|x|[1]"}},
      {"names are trimmed", "  px = B1 . x ;", {"0|px|B1|~|x|[]"}},
      {"JSON arguments",
       R"(B1.play("930000000000000000001",1,true,[{"id":"200000000000000000001","facing":45}]);)",
       {R"(0|~|B1|play|~|["930000000000000000001",1,true,[{"id":"200000000000000000001","facing":45}]])"}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.items) << c.name;
}

// Separators inside JSON strings and quoted texts belong to the text; a call
// without an object may carry decimals; a subtitle statement may name its result.
TEST(PlayScriptParse, SeparatorsInsideTextsAndArguments) {
  // An opening quote hides separators when a closing one follows. In B1.alias="B2;B1.x=1 there is
  // none, so the semicolon still splits and two statements come out. Base64 decoding applies to a
  // text argument of Subtitle.play, as with "YQ==" giving "a", while the number 123 passes through
  // unchanged.
  const Case cases[] = {
      {"; = . in a JSON argument",
       R"(B1.say("a;b=c.d","x");B1.x=1;)",
       {R"(0|~|B1|say|~|["a;b=c.d","x"])", "0|~|B1|~|x|[1]"}},
      {"parentheses in a JSON argument", R"#(B1.say("(x)",")");)#", {R"#(0|~|B1|say|~|["(x)",")"])#"}},
      {"; in a quoted property text",
       R"(B1.alias="x;y";B1.x=1;)",
       {R"(0|~|B1|~|alias|["x;y"])", "0|~|B1|~|x|[1]"}},
      {"escapes in a quoted property text", R"(B1.t="a\"b\\c\nd";)", {R"(0|~|B1|~|t|["a\"b\\c\nd"])"}},
      {"decimal argument without object", R"(S1=addScene("S1",1.5);)", {R"(0|S1|~|addScene|~|["S1",1.5])"}},
      {"subtitle with result name", R"(x=Subtitle.play("YQ==");)", {R"(0|x|Subtitle|play|~|["a"])"}},
      {"subtitle keeps = in its argument", R"(Subtitle.play("YWI=");)", {R"(0|~|Subtitle|play|~|["ab"])"}},
      {"a subtitle number is not Base64", "Subtitle.play(123);", {"0|~|Subtitle|play|~|[123]"}},
      {"Subtitle.play inside a text",
       R"(B1.say("Subtitle.play=1");)",
       {R"(0|~|B1|say|~|["Subtitle.play=1"])"}},
      {"quote without closing quote is a character",
       R"(B1.alias="B2;B1.x=1)",
       {R"(0|~|B1|~|alias|["B2"])", "0|~|B1|~|x|[1]"}},
      {"step record with separators in texts",
       R"(S={"a":"E;x=1.y","s":0,"c":{"a":"C","x":0,"y":0,"z":0,"f":40,"s":0},"sc":{"a":null,"x":0,"y":0,"z":0,"f":40,"s":0},"r":[],"sr":[]};B1.x=1)",
       {R"(0|S|~|~|~|[{"a":"E;x=1.y","s":0,"c":{"a":"C","x":0,"y":0,"z":0,"f":40,"s":0},"sc":{"a":null,"x":0,"y":0,"z":0,"f":40,"s":0},"r":[],"sr":[]}])",
        "0|~|B1|~|x|[1]"}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.items) << c.name;
}

TEST(PlayScriptParse, StepsAreIndexesOfStepStatements) {
  const std::string s = std::string("S=") + kStep + ";";
  // The list becomes step 0, B1.x 1, step 2, B1.y 3, B1.z 4, step 5. The "d=2;" takes no index and
  // ends up as the delay of the step at 2.
  PlayScript script(s + "B1.x=1;\n" + "d=2;" + s + "\nB1.y=2;B1.z=3;\n" + s);
  EXPECT_EQ(script.steps(), (std::vector<int>{0, 2, 5}));
  EXPECT_EQ(script.loadStack()->at(2)->delay, 2);
  EXPECT_TRUE(PlayScript("B1.x=1;px=B1.x;").steps().empty());
  // A step statement carries its record as a parsed object in its first argument, not as JSON
  // text; status comes from the "s":1 in kStep.
  auto record = script.loadStack()->at(0)->arg().at(0).as<StepItemInfo>();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->status, 1);
}

TEST(PlayScriptParse, ScriptSections) {
  // Text after the opening tag on its line is dropped. Inside a section lines are trimmed, blank
  // and comment lines go, and each kept line ends with a newline; both sections join into one
  // text. The closing tag after B1.y=2 has no open section and adds no statement, which leaves
  // two.
  PlayScript script(
      "B1.x=1;\n<Script> dropped\n  function f() { return 1; }  \n// a comment\n\n  var a = 2;\n</Script>\n"
      "B1.y=2;\n</Script>\n<Script>\nvar b;\n</Script>");
  EXPECT_EQ(script.actionScript().toString(), "function f() { return 1; }\nvar a = 2;\nvar b;\n");
  ASSERT_EQ(script.loadStack()->size(), 2u);
  EXPECT_EQ(describe(*script.loadStack()->at(1)), "0|~|B1|~|y|[2]");
}

TEST(PlayScriptParse, LineEndingsAndRepeatedParses) {
  const std::string lf = std::string("S=") + kStep + ";\nB1.x=1;\n<Script>\nvar a;\n</Script>\n";
  std::string crlf;
  // Builds the same script with CRLF endings, so any difference between the two parses comes from
  // the line ends alone.
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  PlayScript a(lf), b(crlf);
  // Must stop the test on a mismatch, because the loop below indexes both lists by the length of
  // the first.
  ASSERT_EQ(a.loadStack()->size(), b.loadStack()->size());
  for (size_t i = 0; i < a.loadStack()->size(); ++i)
    EXPECT_EQ(describe(*a.loadStack()->at(i)), describe(*b.loadStack()->at(i)));
  EXPECT_EQ(a.actionScript().toString(), b.actionScript().toString());
  // A carriage return alone does not end a line.
  EXPECT_EQ(parse("B1.x=1\rB1.y=2;"), (std::vector<std::string>{"0|~|B1|~|x|[\"{1\\rB1.y=2}\"]"}));

  // Parsing again without clear() appends: two statements become four, the second step lands at
  // index 2, and the section text is there twice.
  a.parseScript(lf);
  EXPECT_EQ(a.loadStack()->size(), 4u);
  EXPECT_EQ(a.steps(), (std::vector<int>{0, 2}));
  EXPECT_EQ(a.actionScript().toString(), "var a;\nvar a;\n");
  // List, step indexes and section text have to be emptied together; if the list alone were
  // cleared, the old step indexes would point at the wrong statements after the next parse.
  a.clear();
  EXPECT_TRUE(a.loadStack()->empty() && a.steps().empty() && a.actionScript().toString().empty());
  a.parseScript(lf);
  EXPECT_EQ(a.loadStack()->size(), 2u);
  EXPECT_EQ(a.steps(), (std::vector<int>{0}));
}

// A bad statement ends the parse; what was read before it stays and the
// error is reported, not thrown.
TEST(PlayScriptParse, ErrorsStopTheParseAndKeepWhatWasRead) {
  const std::string s = std::string("S=") + kStep + ";";
  // items and steps count what survives the error. In the first row the step and B1.x=1 were read
  // before the broken call, so 2 and 1; neither B1.y=2 on the same line nor B1.z=3 on the next is
  // reached.
  struct ErrorCase {
    const char* name;
    std::string text;
    size_t items;
    size_t steps;
  } cases[] = {
      {"bad JSON arguments", s + "B1.x=1;\nB1.play([1,);B1.y=2;\nB1.z=3;", 2, 1},
      {"bad step JSON", "B1.x=1;\nS={\"s\":;\nB1.y=2;", 1, 0},
      {"step without cameras", s + "\nS={\"s\":1};\nB1.y=2;", 1, 1},
      {"null scene in a step", s + "\nS={\"s\":1,\"c\":{},\"sc\":{},\"r\":[null]};", 1, 1},
      {"action list that is not an array",
       "S={\"c\":{},\"sc\":{},\"r\":[{\"a\":\"I1\",\"b\":[{\"i\":\"x\",\"ai\":5}]}]};", 0, 0},
  };
  std::vector<std::string> logged;
  // The sink collects trace lines for counting, and the one it replaces is kept to be put back at
  // the end.
  auto previous = platform::setTraceSink([&](const std::string& line) { logged.push_back(line); });
  for (const auto& c : cases) {
    PlayScript script;
    // Cleared before each parse so that the count below covers this case alone: one failure logs
    // one line.
    logged.clear();
    EXPECT_FALSE(script.parseScript(c.text)) << c.name;
    ASSERT_EQ(logged.size(), 1u) << c.name;
    EXPECT_NE(logged[0].find("Error [PlayScript]"), std::string::npos) << logged[0];
    EXPECT_NE(script.parseError(), "") << c.name;
    EXPECT_EQ(script.loadStack()->size(), c.items) << c.name;
    EXPECT_EQ(script.steps().size(), c.steps) << c.name;
  }
  // The constructor cannot return false, so parseError() is the way to notice a failure here. Its
  // text starts with the line number counted from 1; rfind from position 0 tests for that prefix.
  PlayScript script("B1.x=1;\nB1.play(oops);");
  EXPECT_EQ(script.parseError().rfind("line 2: ", 0), 0u) << script.parseError();
  // A parse that succeeds empties the error left by the one before, without a clear() between
  // them.
  EXPECT_TRUE(script.parseScript("B1.y=2;"));
  EXPECT_EQ(script.parseError(), "");
  platform::setTraceSink(previous);
}

TEST(PlayScriptParse, EmptyTextAndType) {
  PlayScript script("");
  EXPECT_EQ(script.type, Script::TYPE_PLAYSCRIPT);
  EXPECT_TRUE(script.loadStack()->empty());
  // Empty text is a success with no statements, not an error.
  EXPECT_TRUE(script.parseScript(""));
  EXPECT_TRUE(PlayScript("\n\n   \n// nothing").loadStack()->empty());
}

}  // namespace
}  // namespace tarvine
