#pragma once
// The play-script text of a film, read into its statements.
//
// The text holds statements, one or more per line, each ended by ";":
//
//   d=2.5;                         the delay of the next statement (seconds)
//   S={...step record JSON...};    a step
//   S1=addScene("S1",16777215,"920000000000000000001");   a call with a result name
//   Subtitle.setting("simhei",24,16777215,0);             a call on an object
//   Subtitle.play("5L2g5aW9");     a subtitle, its text in Base64
//   B1.x=120;  B1.alias="B2";  B1.visible=false;          property assignments
//   px=B1.x;                       a property read
//   // a comment
//
// and sections of script text for the evaluator between a "<Script>" line and
// a "</Script>" line. The separators ";", "=", "." and "(" ")" are only
// recognised outside double-quoted strings, so JSON arguments and quoted
// texts may hold them. PlayScriptWriter writes this form.

#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/Logger.h"
#include "engine/foundation/StringBuffer.h"
#include "engine/player/PlayScriptItem.h"
#include "engine/player/Script.h"

namespace tarvine {

class PlayScript : public Script {
 public:
  // Parses text when it is not empty; see parseError() for how it went.
  explicit PlayScript(std::string_view text = {});

  // Appends the statements, step positions and script-section lines of text;
  // nothing is cleared first. A statement whose JSON (or step record) is
  // invalid ends the parse: what was read before it stays, the error is kept
  // in parseError() and logged, and false is answered.
  bool parseScript(std::string_view text) override;

  // The statement list itself, in text order.
  virtual PlayScriptItemListRef loadStack() const { return _execStack; }
  // For each step statement its index in the statement list, ascending.
  virtual std::vector<int>& steps() { return _steps; }
  virtual const std::vector<int>& steps() const { return _steps; }
  // The script-section lines, each followed by a line feed.
  virtual StringBuffer& actionScript() { return _actionScript; }
  virtual const StringBuffer& actionScript() const { return _actionScript; }
  // Empties the statement list, the step list and the buffer.
  virtual void clear();

  // Why the last parse stopped early ("" when it read the whole text).
  const std::string& parseError() const { return _parseError; }

  // Reads one statement (without its ";"), given the delay set before it.
  // Answers null when the statement sets a delay (then stored in delay) or is
  // empty or a comment. Throws platform::JsonError, NullReferenceError or std::invalid_argument on
  // invalid JSON or step records.
  static PlayScriptItemRef readStatement(std::string_view statement, double& delay);
  // Reads text into the three collections as parseScript does, but throws
  // std::runtime_error ("line N: ...") at the first bad statement, after
  // appending what was read before it.
  static void read(std::string_view text, PlayScriptItemList& items, std::vector<int>& steps,
                   StringBuffer& section);

 private:
  PlayScriptItemListRef _execStack = std::make_shared<PlayScriptItemList>();
  std::vector<int> _steps;
  StringBuffer _actionScript;
  std::string _parseError;
  Logger logger = Logger::getLogger("PlayScript");
};

}  // namespace tarvine
