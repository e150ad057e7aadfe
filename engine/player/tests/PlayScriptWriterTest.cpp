/*
 * Checks that statements built in memory are written as script text and that the reader gets the
 * same statements back from it. item() and stepItem() make the input; writeItem() turns each into
 * one line, which is compared with fixed text or passed to readBack(), where PlayScript parses it
 * and describe() makes both sides comparable. Statements whose text would be read as something
 * else have to throw instead of being written. The last test runs the other way, from the text of
 * a whole film through reader and writer to identical text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/foundation/Base64.h"
#include "engine/player/PlayScript.h"
#include "engine/player/PlayScriptWriter.h"
#include "engine/player/StepItemInfo.h"
#include "engine/player/tests/ScriptTestUtil.h"
#include "platform/core/Value.h"

namespace tarvine {
namespace {

using platform::Value;
using test::describe;

// nullopt marks a part the statement does not have, and the parts come in the order describe()
// prints them after the delay.
PlayScriptItemRef item(std::optional<std::string> variable, std::optional<std::string> object,
                       std::optional<std::string> fun, std::optional<std::string> property,
                       std::initializer_list<Value> args = {}, double delay = 0) {
  auto it = std::make_shared<PlayScriptItem>();
  it->variable = std::move(variable);
  it->object = std::move(object);
  it->fun = std::move(fun);
  it->property = std::move(property);
  // Set even when there are no arguments, so arg() is an array that stepItem() can push its record
  // into.
  it->setArg(Value::array(args));
  it->delay = delay;
  return it;
}

// Only the status is filled in; the cameras and empty lists seen in the expected text come from
// the record's defaults.
PlayScriptItemRef stepItem(double delay = 0) {
  auto it = item("S", std::nullopt, std::nullopt, std::nullopt);
  auto record = std::make_shared<StepItemInfo>();
  record->status = 1;
  it->arg().push(Value(record));
  it->delay = delay;
  return it;
}

// Reads one written line back.
std::string readBack(const std::string& line) {
  PlayScript script(line);
  EXPECT_EQ(script.parseError(), "");
  EXPECT_EQ(script.loadStack()->size(), 1u) << line;
  // The size check above does not end the function, so an empty list must be caught here before
  // front() is called.
  return script.loadStack()->empty() ? std::string() : describe(*script.loadStack()->front());
}

TEST(PlayScriptWriter, StatementLines) {
  const auto nul = std::nullopt;
  // Some rows lose information on purpose: a delay of 0 or NaN writes no "d=", an undefined
  // argument is written as null, and when a variable is given the statement is a property read, so
  // the 5 in the px row is left out.
  struct Case {
    PlayScriptItemRef in;
    const char* line;
  } cases[] = {
      {stepItem(),
       R"(S={"s":1,"c":{"a":null,"x":0,"y":0,"z":0,"f":40,"s":0},"sc":{"a":null,"x":0,"y":0,"z":0,"f":40,"s":0},"r":[],"sr":[]};)"},
      {stepItem(2),
       R"(d=2;S={"s":1,"c":{"a":null,"x":0,"y":0,"z":0,"f":40,"s":0},"sc":{"a":null,"x":0,"y":0,"z":0,"f":40,"s":0},"r":[],"sr":[]};)"},
      {item("S1", nul, "addScene", nul, {"S1", 16777215, "920000000000000000001"}),
       R"(S1=addScene("S1",16777215,"920000000000000000001");)"},
      {item(nul, "Subtitle", "setting", nul, {"simhei", 30, 16777215, 80}),
       R"(Subtitle.setting("simhei",30,16777215,80);)"},
      {item(nul, "Subtitle", "play", nul, {"你好"}), R"(Subtitle.play("5L2g5aW9");)"},
      {item(nul, "Camera", "moveTo", nul, {0.5, -1, 2.25, 3}, 0.25), "d=0.25;Camera.moveTo(0.5,-1,2.25,3);"},
      {item(nul, "B1", "play", nul, {"930000000000000000001", 1, Value(nullptr), Value::array(), Value()}),
       R"(B1.play("930000000000000000001",1,null,[],null);)"},
      {item(nul, nul, "finality", nul), "finality();"},
      {item(nul, "B1", nul, "x", {120}), "B1.x=120;"},
      {item(nul, "B1", nul, "alias", {"B2"}), R"(B1.alias="B2";)"},
      {item(nul, "B1", nul, "visible", {"{false}"}), R"(B1.visible="{false}";)"},
      {item(nul, "B1", nul, "visible", {true}), "B1.visible=true;"},
      {item(nul, "B1", nul, "owner", {Value(nullptr)}), "B1.owner=null;"},
      {item("px", "B1", nul, "x"), "px=B1.x;"},
      {item("px", nul, nul, "x"), "px=x;"},
      {item("px", "B1", nul, "x", {5}), "px=B1.x;"},
      {item(nul, "B1", "play", nul, {}, std::nan("")), "B1.play();"},
      {item(nul, "B1", "play", nul, {}, -1.5), "d=-1.5;B1.play();"},
  };
  // writeItem() ends each statement with a newline, added here to keep the table rows bare.
  for (const auto& c : cases)
    EXPECT_EQ(PlayScriptWriter::writeItem(*c.in), std::string(c.line) + "\n") << c.line;
}

// Whatever the writer writes reads back to the same statement.
TEST(PlayScriptWriter, WrittenStatementsReadBack) {
  const auto nul = std::nullopt;
  // The quoted texts are the delicate ones: "123" must come back as text and not as a number, "
  // padded " must keep its blanks although the reader trims names, and an empty text must not turn
  // into the 0 that an empty assignment means.
  PlayScriptItemRef cases[] = {
      item(nul, "Subtitle", "play", nul, {"第一句;=.\"\\ 引号"}),
      item(nul, "Subtitle", "play", nul, {""}),
      item(nul, "B1", "say", nul, {"a;b=c.d(e)", Value::map({{"k", "v;=."}}), Value::array({1.5, "x\ny"})}),
      item("S2", nul, "addScene", nul, {"S2", 0.75, "920000000000000000001"}),
      item("v", "Subtitle", "play", nul, {"x"}),
      item(nul, "B1", nul, "alias", {"x;y"}),
      item(nul, "B1", nul, "t", {"say \"hi\"\\n\t"}),
      item(nul, "B1", nul, "t", {"'quoted'"}),
      item(nul, "B1", nul, "t", {" padded "}),
      item(nul, "B1", nul, "t", {""}),
      item(nul, "B1", nul, "t", {"123"}),
      item(nul, "B1", nul, "x", {-0.125}),
      item(nul, "B1", nul, "x", {1e21}),
      item(nul, "B1", "play", nul, {}, 1e-7),
      item(nul, "B1", "play", nul, {}, 1.5e22),
      item(nul, "B1", "play", nul, {}, -0.000000123),
  };
  for (const auto& in : cases) {
    const std::string line = PlayScriptWriter::writeItem(*in);
    EXPECT_EQ(readBack(line), describe(*in)) << line;
  }
  // Expressions, booleans and null come back as the expression texts the player evaluates.
  EXPECT_EQ(readBack(PlayScriptWriter::writeItem(*item(nul, "B1", nul, "v", {false}))),
            R"(0|~|B1|~|v|["{false}"])");
  // An undefined value is written as a bare null, so what comes back is the text "{null}" and not
  // the value that went in. That is why such values are checked here and not in the table above.
  EXPECT_EQ(readBack(PlayScriptWriter::writeItem(*item(nul, "B1", nul, "v", {Value()}))),
            R"(0|~|B1|~|v|["{null}"])");
}

// The reader does not accept an exponent in a delay: "d=1e3;" is read as a property read into
// variable d. Large and small values therefore have to be written out in full, as 1.5e22 becomes
// 15 followed by 21 zeros.
TEST(PlayScriptWriter, DelayTextNeverTakesExponentForm) {
  struct Case {
    double in;
    const char* text;
  } cases[] = {{2, "2"},
               {0.25, "0.25"},
               {-3.5, "-3.5"},
               {1e-7, "0.0000001"},
               {-1.25e-8, "-0.0000000125"},
               {1e21, "1000000000000000000000"},
               {1.5e22, "15000000000000000000000"},
               {123456.789, "123456.789"}};
  for (const auto& c : cases) {
    EXPECT_EQ(PlayScriptWriter::delayText(c.in), c.text);
    // The text must convert back to exactly the same double, so writing out the digits may not
    // cost precision.
    EXPECT_EQ(Value::stringToNumber(c.text), c.in) << c.text;
  }
}

TEST(PlayScriptWriter, RefusesStatementsItCannotWriteReadably) {
  const auto nul = std::nullopt;
  PlayScriptItemRef refused[] = {
      item(nul, "B1", "say(", nul, {}),            // a separator in a name
      item(nul, "B.1", "play", nul, {}),           // "." in an object name
      item("a=b", nul, "f", nul, {}),              // "=" in a variable
      item("d", nul, nul, "5"),                    // reads back as a delay
      item("s", nul, "f", nul, {}),                // reads back as a step
      item(nul, nul, nul, nul),                    // nothing to write
      item(nul, "//B1", "play", nul, {}),          // reads back as a comment
      item(nul, " B1", "play", nul, {}),           // names are read back trimmed
      item(nul, "B1", "play", nul, {}, INFINITY),  // a delay the pattern cannot carry
      item("S", nul, "f", nul, {}),                // a step statement without its record
  };
  for (const auto& in : refused)
    EXPECT_THROW(PlayScriptWriter::writeItem(*in), std::invalid_argument) << describe(*in);
  // Numbers JSON cannot carry are refused by the JSON writer, as in step records.
  EXPECT_THROW(PlayScriptWriter::writeItem(*item(nul, "B1", "moveTo", nul, {std::nan("")})),
               platform::JsonError);
  // A bundle left at its defaults is enough to make the whole step unwritable, and the exception
  // is JsonError, not the invalid_argument used for bad names.
  auto bad = stepItem();
  auto bundle = std::make_shared<StepBundleInfo>();
  auto scene = std::make_shared<StepSceneInfo>();
  scene->bundles.push_back(bundle);
  // The record is shared with the statement's argument, so a scene added here is part of what
  // writeItem() sees.
  bad->arg().at(0).as<StepItemInfo>()->scenes.push_back(scene);
  EXPECT_THROW(PlayScriptWriter::writeItem(*bad), platform::JsonError);
  // A closing tag on a line of its own would end the section early when read back. Inside a line
  // it does no harm, as the string in the FilmRoundTrip script shows.
  EXPECT_THROW(PlayScriptWriter::writeSection("var a;\n</Script>\n"), std::invalid_argument);
}

TEST(PlayScriptWriter, SectionIsWrittenAsTheReaderKeepsIt) {
  EXPECT_EQ(PlayScriptWriter::writeSection(""), "<Script>\n</Script>\n");
  // Trimming and dropping blank and comment lines here matches what the reader does, so a section
  // that is read and written again does not change further.
  EXPECT_EQ(PlayScriptWriter::writeSection("function f() {}\n\n  // note\n  var a = 1;  \n"),
            "<Script>\nfunction f() {}\nvar a = 1;\n</Script>\n");
}

TEST(PlayScriptWriter, NewFilm) {
  const auto nul = std::nullopt;
  // write() puts the statements first, one per line in list order, then the section, whose tags
  // appear even when its text is empty.
  PlayScriptItemList items{stepItem(), item(nul, "Subtitle", "setting", nul, {"simhei", 30, 16777215, 80}),
                           item(nul, nul, "finality", nul)};
  EXPECT_EQ(
      PlayScriptWriter::write(items, ""),
      std::string("S=") +
          R"({"s":1,"c":{"a":null,"x":0,"y":0,"z":0,"f":40,"s":0},"sc":{"a":null,"x":0,"y":0,"z":0,"f":40,"s":0},"r":[],"sr":[]})" +
          ";\nSubtitle.setting(\"simhei\",30,16777215,80);\nfinality();\n<Script>\n</Script>\n");
}

// A film with every statement kind reads and writes back to the same text.
TEST(PlayScriptWriter, FilmRoundTrip) {
  const std::string subtitle = Base64::encode("你好;再见=.");
  // This text is already in the writer's own form, which the exact comparison at the end depends
  // on: fixed-point delays, record keys in writing order, trimmed section lines. The value of
  // visible is quoted because a bare false would be read as the text "{false}" and written back
  // with quotes.
  const std::string film =
      std::string(
          R"(S={"a":"E1","s":1,"c":{"a":"Camera","x":0.5,"y":0,"z":-1.25,"f":40,"s":0},"sc":{"a":null,"x":0,"y":0,"z":0,"f":40,"s":0},)") +
      R"("r":[{"a":"I1","c":16777215,"i":"920000000000000000001","b":[{"i":"200000000000000000001","a":"B1","x":0.1234,"y":0.5,"z":0,"s":1,"f":270,"ai":["930000000000000000001",1,true,[]],"ais":[],"o":null,"t":0}]}],"sr":[]};)"
      "\n"
      R"(S1=addScene("S1",16777215,"920000000000000000001");)"
      "\n"
      R"(Subtitle.setting("simhei",30,16777215,80);)"
      "\n"
      "Subtitle.play(\"" +
      subtitle +
      "\");\n"
      R"(d=1.5;B1.play("930000000000000000001",1,true,[{"id":"210000000000000000001","facing":45,"alias":"h;=."}]);)"
      "\n"
      "d=0.0000001;Camera.moveTo(0.25,0,-1,2);\n"
      "B1.x=120;\n"
      R"(B1.alias="B2;x";)"
      "\n"
      R"(B1.visible="{false}";)"
      "\n"
      "px=B1.x;\n"
      "py=y;\n"
      R"(d=2;S={"s":4,"c":{"a":null,"x":0,"y":0,"z":0,"f":40,"s":0},"sc":{"a":null,"x":0,"y":0,"z":0,"f":40,"s":0},"r":[],"sr":[]};)"
      "\n"
      "finality();\n"
      "<Script>\nfunction onStep(i) { return i + 1; }\nvar done = \"</Script>\";\n</Script>\n";
  PlayScript script(film);
  ASSERT_EQ(script.parseError(), "");
  // Delays are not counted, so the two steps sit at 0 and 11 and finality() is the thirteenth
  // statement. Stopping here on a mismatch protects the access to index 3 below, the subtitle,
  // whose argument is held decoded.
  ASSERT_EQ(script.loadStack()->size(), 13u);
  EXPECT_EQ(script.steps(), (std::vector<int>{0, 11}));
  EXPECT_EQ(script.loadStack()->at(3)->arg().at(0).str(), "你好;再见=.");
  const std::string written = PlayScriptWriter::write(*script.loadStack(), script.actionScript().toString());
  EXPECT_EQ(written, film);
}

}  // namespace
}  // namespace tarvine
