/*
 * Parses text into a result record and writes value trees back as indented JSON. Reading reports
 * bad text through the record, while writing throws. The writer recurses through arrays and maps,
 * appending to one string and passing the depth down for both the indentation and the nesting
 * limit.
 */
#include "shell/app/KVQJsonKit.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/RunLoop.h"
#include "shell/app/JsonReply.h"

namespace kestrova::shell {

namespace {

void indent(std::string& out, size_t depth) { out.append(depth * 2, ' '); }

// Lets the library do the quoting and escaping. ASCII-only output is off, so UTF-8 stays readable,
// and strict mode throws on malformed UTF-8 instead of replacing it.
std::string quoted(const std::string& text) { return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict); }

void write(std::string& out, const platform::Value& v, size_t depth) {
  using Kind = platform::Value::Kind;
  // The top level has depth 0, so a value at exactly kMaxNesting is still written and one level
  // deeper throws. This bounds the recursion, even for a container that holds itself.
  if (depth > platform::Value::kMaxNesting) throw platform::JsonError("JSON nesting too deep");
  switch (v.kind()) {
    case Kind::Null:
      out += "null";
      return;
    case Kind::Boolean:
      out += v.truthy() ? "true" : "false";
      return;
    case Kind::Number:
    case Kind::Int:
    case Kind::Uint: {
      // All three number kinds go through double and so share one text form; integers are exact up
      // to 2^53. NaN and the infinities have no JSON form and must be stopped here.
      double d = v.toNumber();
      if (!std::isfinite(d)) throw platform::JsonError("NaN or Infinity cannot be written as JSON");
      out += platform::Value::numberToString(d);
      return;
    }
    case Kind::String:
      out += quoted(v.str());
      return;
    case Kind::Array: {
      const auto& items = *v.list();
      if (items.empty()) {
        out += "[]";
        return;
      }
      out += "[\n";
      for (size_t i = 0; i < items.size(); ++i) {
        indent(out, depth + 1);
        write(out, items[i], depth + 1);
        // The comma follows every element but the last. An array of 1 and 2 thus becomes four
        // lines: the bracket, "  1,", "  2" and the closing bracket at the parent's indentation.
        out += i + 1 < items.size() ? ",\n" : "\n";
      }
      indent(out, depth);
      out += "]";
      return;
    }
    case Kind::Map: {
      const auto& entries = v.members()->entries();
      if (entries.empty()) {
        out += "{}";
        return;
      }
      out += "{\n";
      for (size_t i = 0; i < entries.size(); ++i) {
        indent(out, depth + 1);
        out += quoted(entries[i].first) + " : ";
        write(out, entries[i].second, depth + 1);
        out += i + 1 < entries.size() ? ",\n" : "\n";
      }
      indent(out, depth);
      out += "}";
      return;
    }
    default:
      throw platform::JsonError(std::string("a ") + v.typeOf() + " value cannot be written as JSON");
  }
}

}  // namespace

// Callers must tell two failures apart: a null pointer means there was no text, a record with
// `error` set means the text was bad.
std::shared_ptr<KSVJSonResult> KVQJsonKit::jsonWithString(std::optional<std::string_view> text) const {
  if (!text) {
    platform::trace("jsonKit params is nil");
    return nullptr;
  }
  auto record = std::make_shared<KSVJSonResult>();
  try {
    platform::Value parsed = platform::Value::fromJson(*text);
    // Thrown inside the try so that a bare scalar such as 5, which parses, is reported like a
    // syntax error. `result` is assigned only after this check and stays undefined on failure.
    if (!parsed.isMap() && !parsed.isArray()) throw platform::JsonError("the top level is neither an object nor an array");
    record->result = parsed;
  } catch (const platform::JsonError& e) {
    // The record keeps the parser's whole message, including any text it quotes; only the log line
    // is shortened by describe.
    record->error = e.what();
    platform::trace("jsonResult error:" + JsonReply::describe(e));
  }
  return record;
}

std::string KVQJsonKit::stringWithJson(const platform::Value& json) const {
  if (!json.isMap() && !json.isArray()) throw platform::JsonError("the top level must be an object or an array");
  std::string out;
  write(out, json, 0);
  return out;
}

}  // namespace kestrova::shell
