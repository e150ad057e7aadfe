#include "engine/player/PlayScriptWriter.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/foundation/Base64.h"
#include "engine/foundation/Json.h"
#include "engine/foundation/StringBuffer.h"
#include "engine/player/PlayScript.h"
#include "engine/player/ScriptText.h"
#include "engine/player/StepItemInfo.h"

namespace tarvine {

using platform::Value;

namespace {

double writtenDelay(double d) {
  return std::isnan(d) ? 0 : d;
}

std::string argumentText(const Value& v, bool subtitleText) {
  if (v.isNullish() || v.isFunction()) return "null";
  if (v.isString() && subtitleText) return Json::encode(Value(Base64::encode(v.str())));
  return Json::encode(v);
}

// The forms a property value may be written in, preferred first. A text is
// a JSON string literal; the reader decodes that only when the text is valid
// UTF-8, so a text that is not also gets the raw forms the reader keeps as
// they are: quoted, and for an expression text "{...}" its bare expression.
std::vector<std::string> propertyValueTexts(const Value& v) {
  if (v.isNullish()) return {"null"};  // read back as the expression {null}
  if (!v.isString()) return {v.toString()};
  std::vector<std::string> forms{Json::encode(v), "\"" + v.str() + "\""};
  const std::string& s = v.str();
  if (s.size() >= 2 && s.front() == '{' && s.back() == '}') forms.push_back(s.substr(1, s.size() - 2));
  return forms;
}

std::string describe(const PlayScriptItem& item) {
  auto name = [](const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : std::string("null"); };
  return "variable " + name(item.variable) + ", object " + name(item.object) + ", fun " + name(item.fun) +
         ", property " + name(item.property);
}

// Arguments compare by their JSON text, as they are written.
std::string argumentsText(const PlayScriptItem& item) {
  const bool subtitle = item.object == "Subtitle" && item.fun == "play";
  std::string out;
  const auto& args = *item.arg().list();
  for (size_t i = 0; i < args.size(); ++i) {
    out += ',';
    out += argumentText(args[i], subtitle && i == 0);
  }
  return out;
}

// Whether the line reads back as one statement with the same delay and
// names; for a call, the same arguments; for an assignment of a text, the
// same text byte for byte.
bool readsBackAs(const PlayScriptItem& item, const std::string& line) {
  PlayScriptItemList items;
  std::vector<int> steps;
  StringBuffer section;
  try {
    PlayScript::read(line, items, steps, section);
  } catch (const std::exception&) {
    return false;
  }
  if (items.size() != 1 || section.length() != 0) return false;
  const PlayScriptItem& back = *items.front();
  if (back.delay != writtenDelay(item.delay) || back.variable != item.variable || back.object != item.object ||
      back.fun != item.fun || back.property != item.property)
    return false;
  if (item.fun) {
    try {
      return argumentsText(back) == argumentsText(item);
    } catch (const platform::JsonError&) {
      return false;
    }
  }
  if (item.property && !item.variable && item.arg().length() > 0) {
    const Value written = item.arg().at(0);
    if (back.arg().length() != 1) return false;
    if (written.isString()) return back.arg().at(0).isString() && back.arg().at(0).str() == written.str();
  }
  return true;
}

[[noreturn]] void refuse(const PlayScriptItem& item) {
  throw std::invalid_argument("play script: statement (" + describe(item) + ") cannot be written as text");
}

}  // namespace

std::string PlayScriptWriter::delayText(double delay) {
  std::string s = Value::numberToString(delay);
  if (s.find('e') == std::string::npos) return s;
  std::string sign;
  if (s[0] == '-') {
    sign = "-";
    s.erase(0, 1);
  }
  const size_t ePos = s.find('e');
  const std::string mantissa = s.substr(0, ePos);
  const int exponent = std::stoi(s.substr(ePos + 1));
  const size_t dot = mantissa.find('.');
  std::string digits = mantissa;
  if (dot != std::string::npos) digits.erase(dot, 1);
  const int point = static_cast<int>(dot == std::string::npos ? mantissa.size() : dot) + exponent;
  const int count = static_cast<int>(digits.size());
  if (point >= count) return sign + digits + std::string(point - count, '0');
  if (point <= 0) return sign + "0." + std::string(-point, '0') + digits;
  return sign + digits.substr(0, point) + "." + digits.substr(point);
}

std::string PlayScriptWriter::writeItem(const PlayScriptItem& item) {
  std::string line;
  if (item.delay != 0 && !std::isnan(item.delay)) {
    if (!std::isfinite(item.delay)) throw std::invalid_argument("play script: a delay must be finite");
    line += "d=" + delayText(item.delay) + ";";
  }
  if (item.isStep()) {
    auto step = item.arg().at(0).as<StepItemInfo>();
    if (!step) throw std::invalid_argument("play script: a step statement without its step record");
    line += "S=" + Json::encode(step->toJSON()) + ";\n";
    return line;
  }
  // A name that is there but empty is written as empty ("=x", ".x"), so it
  // reads back as there.
  if (item.variable) line += *item.variable + "=";
  if (item.object) line += *item.object + ".";
  if (item.fun) {
    const bool subtitle = item.object == "Subtitle" && item.fun == "play";
    line += *item.fun + "(";
    const auto& args = *item.arg().list();
    for (size_t i = 0; i < args.size(); ++i) {
      if (i) line += ",";
      line += argumentText(args[i], subtitle && i == 0);
    }
    line += ")";
  } else if (item.property) {
    line += *item.property;
    // With a variable the statement is a read, whatever arguments it holds.
    if (!item.variable && item.arg().length() > 0) {
      for (const std::string& value : propertyValueTexts(item.arg().at(0))) {
        std::string candidate = line;
        candidate.append("=").append(value).append(";\n");
        if (readsBackAs(item, candidate)) return candidate;
      }
      refuse(item);
    }
  }
  line += ";\n";
  if (!readsBackAs(item, line)) refuse(item);
  return line;
}

std::string PlayScriptWriter::writeSection(std::string_view actionScript) {
  std::string out = "<Script>\n";
  for (std::string_view line : ScriptText::lines(actionScript)) {
    // The reader keeps neither empty lines nor comments.
    if (line.empty() || line.substr(0, 2) == "//") continue;
    if (line.substr(0, 8) == "<Script>" || line.substr(0, 9) == "</Script>")
      throw std::invalid_argument("play script: a script line cannot begin with a section marker");
    out.append(line);
    out += '\n';
  }
  out += "</Script>\n";
  return out;
}

std::string PlayScriptWriter::write(const PlayScriptItemList& items, std::string_view actionScript) {
  std::string out;
  for (const auto& item : items) out += writeItem(*item);
  out += writeSection(actionScript);
  return out;
}

}  // namespace tarvine
