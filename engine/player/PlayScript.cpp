/*
 * Turns play-script text into a flat list of statement items, the positions of the steps in it,
 * and a buffer of raw script lines. The read function walks the lines and splits them at ";",
 * readStatement classifies each piece, and readCall and propertyValue fill in the item. A pending
 * delay passes from one statement to the next until an item takes it. Errors travel up as
 * exceptions, gain a line number in read and stop at parseScript, which keeps what was already
 * appended.
 */
#include "engine/player/PlayScript.h"

#include <cctype>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/foundation/Base64.h"
#include "engine/foundation/Json.h"
#include "engine/player/ScriptText.h"
#include "engine/player/StepItemInfo.h"

namespace tarvine {

using platform::Value;

namespace {

constexpr std::string_view kSubtitle = "Subtitle";
constexpr std::string_view kPlay = "play";
constexpr std::string_view kSubtitlePlay = "Subtitle.play";
constexpr std::string_view kScriptOpen = "<Script>";
constexpr std::string_view kScriptClose = "</Script>";

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

std::string upper(std::string_view s) {
  std::string out(s);
  // toupper is undefined for negative values, so bytes above 127 must go through unsigned char
  // first.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// ^[\-\+]?\d+(\.\d+)?$
bool isDelayText(std::string_view v) {
  // Digits are required on both sides of the point: "2.5" and "+3" pass, "2." and ".5" do not.
  size_t i = 0;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
  auto digits = [&] {
    size_t from = i;
    while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) ++i;
    return i > from;
  };
  if (!digits()) return false;
  if (i < v.size() && v[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  return i == v.size();
}

// The value of a property assignment: a number, a quoted text, or else an
// expression for the player to evaluate, written "{" + value + "}".
Value propertyValue(std::string_view raw) {
  std::string_view v = ScriptText::trim(raw);
  // The number test comes first, so 120 becomes a number, 'abc' becomes the text abc, and B1.x+5
  // becomes the text {B1.x+5}.
  double n = Value::stringToNumber(v);
  if (!std::isnan(n)) return Value(n);
  auto isQuote = [](char c) { return c == '"' || c == '\''; };
  if (!v.empty() && (isQuote(v.front()) || isQuote(v.back()))) {
    // A whole JSON string literal carries its escapes (the writer escapes
    // texts that need it); any other quoted value loses one quote at each end.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"' && v.find('\\') != std::string_view::npos) {
      try {
        Value decoded = Json::decode(v);
        // A literal that does not decode falls through to the plain stripping of quotes below
        // instead of ending the parse.
        if (decoded.isString()) return decoded;
      } catch (const platform::JsonError&) {
      }
    }
    if (isQuote(v.front())) v.remove_prefix(1);
    if (!v.empty() && isQuote(v.back())) v.remove_suffix(1);
    return Value(std::string(v));
  }
  return Value("{" + std::string(v) + "}");
}

// A call or a property read: [object "."] fun "(" arguments ")" or [object "."] property.
void readCall(std::string_view text, PlayScriptItem& item) {
  ScriptText t(text);
  const size_t paren = t.find('(');
  const size_t dot = t.find('.');
  size_t start = 0;
  // A dot counts as the object separator only before the parenthesis: in move(1.5) it belongs to
  // the argument, and the object stays null.
  if (dot != ScriptText::npos && (paren == ScriptText::npos || dot < paren)) {
    item.object = std::string(ScriptText::trim(text.substr(0, dot)));
    start = dot + 1;
  }
  if (paren == ScriptText::npos) {
    item.property = std::string(ScriptText::trim(text.substr(start)));
    return;
  }
  item.fun = std::string(ScriptText::trim(text.substr(start, paren - start)));
  const size_t close = t.rfind(')');
  if (close == ScriptText::npos || close < paren) return;
  std::string_view args = ScriptText::trim(text.substr(paren + 1, close - paren - 1));
  if (args.empty()) return;
  // The brackets turn the argument list into one JSON array, so "S1",16777215 decodes to two
  // elements. They are then moved into the item's existing array, because arg() must keep
  // referring to the same one.
  Value decoded = Json::decode("[" + std::string(args) + "]");
  *item.arg().list() = std::move(*decoded.list());
}

}  // namespace

PlayScript::PlayScript(std::string_view text) : Script(TYPE_PLAYSCRIPT) {
  // The collections and the logger are member initialisers, so they exist before this call uses
  // them. Inside a constructor the call reaches this class's parseScript, not an override in a
  // subclass.
  if (!text.empty()) parseScript(text);
}

void PlayScript::clear() {
  // The list is emptied in place, so whoever got it from loadStack sees it empty too. The last
  // parse error stays until the next parse.
  _execStack->clear();
  _steps.clear();
  _actionScript.clear();
}

PlayScriptItemRef PlayScript::readStatement(std::string_view raw, double& delay) {
  std::string_view statement = ScriptText::trim(raw);
  if (statement.empty() || startsWith(statement, "//")) return nullptr;

  ScriptText text(statement);
  auto item = std::make_shared<PlayScriptItem>();
  // Each finished item takes the pending delay and sets it back to 0: in
  // d=2.5;S={...};S1=addScene("S1"); the step gets 2.5 and the call 0.
  auto done = [&] {
    item->delay = delay;
    delay = 0;
    return item;
  };
  std::string_view rest = statement;
  size_t eq = text.find('=');
  // "=" after "Subtitle.play" belongs to the subtitle call (Base64 padding), not to an assignment.
  const size_t subtitle = text.find(kSubtitlePlay);
  if (subtitle != ScriptText::npos && subtitle < eq) eq = ScriptText::npos;

  if (eq != ScriptText::npos) {
    std::string_view name = ScriptText::trim(statement.substr(0, eq));
    std::string_view value = statement.substr(eq + 1);
    const std::string kind = upper(name);
    // The name matches in either case. A second delay before the next item replaces the first; the
    // two are not added.
    if (kind == "D" && isDelayText(value)) {
      delay = Value::stringToNumber(value);
      return nullptr;
    }
    if (kind == PlayScriptItem::VARIABLE_STEP) {
      auto step = std::make_shared<StepItemInfo>();
      step->copyJSON(Json::decode(ScriptText::trim(value)));
      // The constant is stored rather than the name as written, so a lower-case s still satisfies
      // isStep().
      item->variable = PlayScriptItem::VARIABLE_STEP;
      item->arg().push(Value(step));
      return done();
    }
    // The first dot splits the name: B1.pos.x gives object B1 and property pos.x.
    const size_t dot = name.find('.');
    if (dot != std::string_view::npos) {
      item->object = std::string(name.substr(0, dot));
      item->property = std::string(name.substr(dot + 1));
      item->arg().push(propertyValue(value));
      return done();
    }
    item->variable = std::string(name);
    // Only the part after "=" is read as a call or property: px=B1.x keeps px as the variable,
    // then gives object B1 and property x.
    rest = value;
  }

  readCall(rest, *item);
  if (item->object == kSubtitle && item->fun == kPlay && item->arg().length() > 0) {
    // The subtitle's text travels in Base64.
    Value first = item->arg().at(0);
    if (first.isString()) {
      std::string decoded = Base64::decode(first.str());
      // A text that decodes to nothing is left as it was written.
      if (!decoded.empty()) item->arg().setAt(0, Value(std::move(decoded)));
    }
  }
  return done();
}

bool PlayScript::parseScript(std::string_view text) {
  // Cleared first, so an earlier failure does not outlast a successful parse.
  _parseError.clear();
  try {
    read(text, *_execStack, _steps, _actionScript);
  } catch (const std::exception& e) {
    _parseError = e.what();
    logger.error(0, "play script not read whole", _parseError);
    return false;
  }
  return true;
}

void PlayScript::read(std::string_view text, PlayScriptItemList& items, std::vector<int>& steps,
                      StringBuffer& section) {
  // Declared outside the loop, so a delay on a line of its own still reaches the statement on a
  // later line.
  double delay = 0;
  bool inSection = false;
  size_t lineNumber = 0;
  for (std::string_view line : ScriptText::lines(text)) {
    // Blank and comment lines are counted before they are skipped, so the number in an error
    // matches the text. The skip also comes before the section test, which keeps such lines out of
    // the script buffer.
    ++lineNumber;
    if (line.empty() || startsWith(line, "//")) continue;
    if (startsWith(line, kScriptOpen)) {
      inSection = true;
      continue;
    }
    if (startsWith(line, kScriptClose)) {
      inSection = false;
      continue;
    }
    if (inSection) {
      section.println(Value(std::string(line)));
      continue;
    }
    for (std::string_view statement : ScriptText(line).split(';')) {
      PlayScriptItemRef item;
      try {
        item = readStatement(statement, delay);
      } catch (const std::exception& e) {
        throw std::runtime_error("line " + std::to_string(lineNumber) + ": " + e.what());
      }
      if (!item) continue;
      // The index must be taken before the push: with three items stored, the step's position is
      // 3.
      if (item->isStep()) steps.push_back(static_cast<int>(items.size()));
      items.push_back(std::move(item));
    }
  }
}

}  // namespace tarvine
