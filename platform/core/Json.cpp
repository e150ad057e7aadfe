// JSON text <-> Value. Decoding goes through nlohmann's SAX parser (which
// does not recurse) straight into Values (keeping key order); encoding writes
// the text directly. Both stop at Value::kMaxNesting levels.

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "platform/core/ByteArray.h"
#include "platform/core/Object.h"
#include "platform/core/Value.h"

namespace platform {

namespace {

// Turns the parser's callbacks into a Value. stack_ holds the containers still open, innermost
// last; each new value goes into the top one, or becomes result when none is open. A callback that
// returns false ends the parse.
class Builder : public nlohmann::json_sax<nlohmann::json> {
 public:
  Value result;

  bool null() override { return put(Value(nullptr)); }
  bool boolean(bool b) override { return put(Value(b)); }
  bool number_integer(number_integer_t v) override { return putInteger(static_cast<double>(v), v); }
  bool number_unsigned(number_unsigned_t v) override { return putInteger(static_cast<double>(v), v); }
  bool number_float(number_float_t v, const string_t&) override { return put(Value(v)); }
  bool string(string_t& s) override { return put(Value(std::move(s))); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(Value::map()); }
  bool key(string_t& k) override {
    // One key serves all levels, because open() stores a nested object under its key before the
    // inner keys overwrite it.
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception& ex) override {
    error = "JSON parse error at byte " + std::to_string(pos) + ": " + ex.what();
    return false;
  }
  std::string error;

 private:
  template <class I>
  bool putInteger(double d, I v) {
    // Whole numbers in the signed 32-bit range are stored as int, others as double: 2147483647
    // stays an int, 2147483648 does not. The sign is tested first because a negative number cast
    // to uint64_t would look huge.
    if (v >= static_cast<I>(0) ? static_cast<uint64_t>(v) <= 2147483647ull : static_cast<int64_t>(v) >= -2147483648ll)
      return put(Value(static_cast<int>(v)));
    return put(Value(d));
  }
  bool put(Value v) {
    if (stack_.empty()) {
      result = std::move(v);
    } else if (stack_.back().isArray()) {
      stack_.back().push(std::move(v));
    } else {
      stack_.back().members()->set(key_, std::move(v));
    }
    return true;
  }
  bool open(Value container) {
    // The stack size is the number of levels already open. Returning false stops the parser, and
    // the message set here is the one fromJson throws.
    if (stack_.size() >= Value::kMaxNesting) {
      error = "JSON parse error: nesting deeper than " + std::to_string(Value::kMaxNesting) + " levels";
      return false;
    }
    // The parent receives the container while it is still empty, and the contents are added later
    // through the copy on stack_, so both copies must refer to the same container.
    put(container);
    stack_.push_back(std::move(container));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
  std::vector<Value> stack_;
  std::string key_;
};

void writeString(std::string& out, const std::string& s) {
  out += '"';
  // Unsigned, so that the bytes of multi-byte UTF-8 characters pass through as they are; as
  // negative chars they would fall below 0x20 and be escaped as control characters.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

// Walks a value recursively and appends its text to out. depth gives both the indentation and the
// nesting limit; open_ holds the containers on the path being written, to detect cycles.
class Writer {
 public:
  explicit Writer(bool pretty) : pretty_(pretty) {}
  std::string out;

  // Returns false when the value is left out (undefined, functions).
  bool write(const Value& v, int depth) {
    // Only values that can nest are refused at the limit; a number or text at that depth is still
    // written.
    if (static_cast<size_t>(depth) >= Value::kMaxNesting && (v.isArray() || v.isMap() || v.isHost()))
      throw JsonError("JSON encode: nesting deeper than " + std::to_string(Value::kMaxNesting) + " levels");
    switch (v.kind()) {
      case Value::Kind::Undefined:
      case Value::Kind::Function: return false;
      case Value::Kind::Null: out += "null"; return true;
      case Value::Kind::Boolean:
      case Value::Kind::Int:
      case Value::Kind::Uint: out += v.toString(); return true;
      case Value::Kind::Number: {
        double d = v.toNumber();
        if (!std::isfinite(d)) throw JsonError("JSON encode: cannot encode NaN or Infinity");
        out += Value::numberToString(d);
        return true;
      }
      case Value::Kind::String: writeString(out, v.str()); return true;
      case Value::Kind::Bytes: writeString(out, v.toString()); return true;
      case Value::Kind::Array: {
        guard(v.list());
        out += '[';
        const auto& items = *v.list();
        for (size_t i = 0; i < items.size(); ++i) {
          if (i) out += ',';
          newline(depth + 1);
          // A left-out element becomes null so that the later ones keep their index: 1, undefined,
          // 2 gives [1,null,2].
          if (!write(items[i], depth + 1)) out += "null";
        }
        if (!items.empty()) newline(depth);
        out += ']';
        unguard(v.list());
        return true;
      }
      case Value::Kind::Map: {
        guard(v.members());
        writeMembers(v.members()->entries(), depth);
        unguard(v.members());
        return true;
      }
      case Value::Kind::Host: {
        Object& o = *v.host();
        // No guard is set on this path, so the extra level is what stops a toJSON that keeps
        // returning objects: it runs into the nesting limit.
        if (o.hasMethod("toJSON")) return write(o.callMethod("toJSON", {}), depth + 1);
        guard(&o);
        std::vector<ValueMap::Entry> entries;
        for (const auto& name : o.classInfo().propertyNames()) entries.emplace_back(name, o.getProperty(name));
        writeMembers(entries, depth);
        unguard(&o);
        return true;
      }
    }
    return false;
  }

 private:
  void writeMembers(const std::vector<ValueMap::Entry>& entries, int depth) {
    out += '{';
    bool first = true;
    for (const auto& e : entries) {
      // first changes only when a member is written, so skipped ones leave no stray comma, and an
      // object with nothing but skipped members closes as {}.
      if (e.second.isUndefined() || e.second.isFunction()) continue;
      if (!first) out += ',';
      first = false;
      newline(depth + 1);
      writeString(out, e.first);
      out += pretty_ ? ": " : ":";
      write(e.second, depth + 1);
    }
    if (!first) newline(depth);
    out += '}';
  }
  void newline(int depth) {
    if (!pretty_) return;
    out += '\n';
    out.append(static_cast<size_t>(depth) * 2, ' ');
  }
  void guard(const void* p) {
    if (!open_.insert(p).second) throw JsonError("JSON encode: cyclic structure");
  }
  // Unmarking on the way out lets the same container appear twice side by side; only one inside
  // itself is a cycle.
  void unguard(const void* p) { open_.erase(p); }

  bool pretty_;
  std::unordered_set<const void*> open_;
};

}  // namespace

Value Value::fromJson(std::string_view text) {
  Builder b;
  // The last argument makes the parser strict: text left over after the value, as in "1 2", is an
  // error.
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &b, nlohmann::json::input_format_t::json, true);
  if (!ok) throw JsonError(b.error.empty() ? "JSON parse error" : b.error);
  return b.result;
}

std::string Value::toJson(bool pretty) const {
  Writer w(pretty);
  // A value left out at the top level, such as a function, gives this word, which is not JSON and
  // which fromJson rejects.
  if (!w.write(*this, 0)) return "undefined";
  return std::move(w.out);
}

}  // namespace platform
