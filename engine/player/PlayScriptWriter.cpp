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

bool present(const std::optional<std::string>& s) {
  return s && !s->empty();
}

bool sameName(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return (present(a) ? *a : std::string()) == (present(b) ? *b : std::string());
}

double writtenDelay(double d) {
  return std::isnan(d) ? 0 : d;
}

std::string argumentText(const Value& v, bool subtitleText) {
  if (v.isNullish() || v.isFunction()) return "null";
  if (v.isString() && subtitleText) return Json::encode(Value(Base64::encode(v.str())));
  return Json::encode(v);
}

std::string propertyValueText(const Value& v) {
  if (v.isNullish()) return "null";  // read back as the expression {null}
  if (v.isString()) return Json::encode(v);
  return v.toString();
}

std::string describe(const PlayScriptItem& item) {
  auto name = [](const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : std::string("null"); };
  return "variable " + name(item.variable) + ", object " + name(item.object) + ", fun " + name(item.fun) +
         ", property " + name(item.property);
}

// The line must read back as one statement with the same delay, names and,
// for a call, the same number of arguments.
void verify(const PlayScriptItem& item, const std::string& line) {
  PlayScriptItemList items;
  std::vector<int> steps;
  StringBuffer section;
  bool ok = true;
  try {
    PlayScript::read(line, items, steps, section);
  } catch (const std::exception&) {
    ok = false;
  }
  ok = ok && items.size() == 1 && section.length() == 0;
  if (ok) {
    const PlayScriptItem& back = *items.front();
    ok = back.delay == writtenDelay(item.delay) && sameName(back.variable, item.variable) &&
         sameName(back.object, item.object) && sameName(back.fun, item.fun) &&
         sameName(back.property, item.property) &&
         (!present(item.fun) || back.arg().length() == item.arg().length());
  }
  if (!ok)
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
  if (present(item.variable)) line += *item.variable + "=";
  if (present(item.object)) line += *item.object + ".";
  if (present(item.fun)) {
    const bool subtitle = item.object == "Subtitle" && item.fun == "play";
    line += *item.fun + "(";
    const auto& args = *item.arg().list();
    for (size_t i = 0; i < args.size(); ++i) {
      if (i) line += ",";
      line += argumentText(args[i], subtitle && i == 0);
    }
    line += ")";
  } else if (present(item.property)) {
    line += *item.property;
    // With a variable the statement is a read, whatever arguments it holds.
    if (!present(item.variable) && item.arg().length() > 0) line += "=" + propertyValueText(item.arg().at(0));
  }
  line += ";\n";
  verify(item, line);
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
