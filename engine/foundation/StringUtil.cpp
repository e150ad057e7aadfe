/*
 * Implements text helpers that work on UTF-8 bytes, plus a deep copy of dynamic values. The
 * helpers keep no state between calls, apart from the random generator behind generated names.
 * Padding counts characters rather than bytes, and the time format builds on it. Template filling
 * runs one pass over the text per argument, and copying hands the whole walk to a helper object
 * that remembers what it has already copied.
 */
#include "engine/foundation/StringUtil.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>

#include "platform/core/ByteArray.h"
#include "platform/core/Object.h"

namespace tarvine {

using platform::Value;

namespace {

bool isTrimmed(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

size_t charCount(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string pad2(double v) {
  return StringUtil::preposeString(Value::numberToString(v), 2);
}

// The replacement text of one match of "{i}" at [pos, pos + len) in text.
std::string expandReplacement(std::string_view replacement, std::string_view text, size_t pos, size_t len) {
  std::string out;
  for (size_t i = 0; i < replacement.size(); ++i) {
    const char c = replacement[i];
    if (c != '$' || i + 1 >= replacement.size()) {
      out += c;
      continue;
    }
    const char next = replacement[i + 1];
    if (next == '$') {
      out += '$';
      ++i;
    } else if (next == '&') {
      out += text.substr(pos, len);
      ++i;
    } else if (next == '`') {
      out += text.substr(0, pos);
      ++i;
    } else if (next == '\'') {
      out += text.substr(pos + len);
      ++i;
    } else if (next >= '0' && next <= '9') {
      // The pattern has no groups: a group reference expands to nothing.
      ++i;
      // A reference takes up to two digits, so "$12x" leaves just "x".
      if (i + 1 < replacement.size() && replacement[i + 1] >= '0' && replacement[i + 1] <= '9') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// Copies one value graph. copies_ maps the address of a source container to its copy, so a
// container met again yields the same copy rather than a second one.
class Cloner {
 public:
  Value clone(const Value& v) {
    switch (v.kind()) {
      case Value::Kind::Array: {
        if (auto* seen = find(v)) return *seen;
        Value out = Value::array();
        // Registered before the items are walked: an array that contains itself finds this entry
        // instead of recursing without end.
        copies_.emplace(v.list(), out);
        // A function item becomes a default Value so that later items keep their index; in a map
        // the key is left out instead.
        for (const Value& item : *v.list()) out.push(item.isFunction() ? Value() : clone(item));
        return out;
      }
      case Value::Kind::Map: {
        if (auto* seen = find(v)) return *seen;
        Value out = Value::map();
        copies_.emplace(v.members(), out);
        for (const auto& [key, item] : v.members()->entries()) {
          if (!item.isFunction()) out.set(key, clone(item));
        }
        return out;
      }
      case Value::Kind::Bytes: {
        if (auto* seen = find(v)) return *seen;
        Value out(std::make_shared<platform::ByteArray>(v.bytes()->vector()));
        copies_.emplace(v.bytes().get(), out);
        return out;
      }
      case Value::Kind::Host: {
        if (!v.host()) return Value(nullptr);
        if (auto* seen = find(v)) return *seen;
        Value out = Value::map();
        copies_.emplace(v.host().get(), out);
        const platform::Object& object = *v.host();
        for (const std::string& name : object.classInfo().propertyNames()) {
          const platform::Property* p = object.classInfo().findProperty(name);
          if (!p || !p->get) continue;
          Value item = p->get(object);
          if (!item.isFunction()) out.set(name, clone(item));
        }
        return out;
      }
      case Value::Kind::Function:
        return Value();
      default:
        return v;
    }
  }

 private:
  const void* identity(const Value& v) {
    switch (v.kind()) {
      case Value::Kind::Array:
        return v.list();
      case Value::Kind::Map:
        return v.members();
      case Value::Kind::Bytes:
        return v.bytes().get();
      case Value::Kind::Host:
        return v.host().get();
      default:
        return nullptr;
    }
  }
  Value* find(const Value& v) {
    auto it = copies_.find(identity(v));
    return it == copies_.end() ? nullptr : &it->second;
  }
  std::map<const void*, Value> copies_;
};

}  // namespace

bool StringUtil::isNull(const Value& value) {
  return value.isNullish();
}

bool StringUtil::isEmpty(const Value& value) {
  return value.isNullish() || (value.isString() && value.str().empty());
}

std::string StringUtil::trim(const Value& str) {
  if (str.isNullish()) return {};
  const std::string text = str.toString();
  // Scanning single bytes cannot split a UTF-8 character, since the stripped characters are ASCII
  // and the bytes of longer characters are not.
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isTrimmed(text[begin])) ++begin;
  while (end > begin && isTrimmed(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string StringUtil::preposeString(std::string_view w, unsigned n, std::string_view p) {
  std::string out;
  const size_t len = charCount(w);
  // One copy of p per missing character: "7" with n 3 gives "007", and a w of n or more characters
  // comes back unchanged.
  for (size_t i = len; i < n; ++i) out += p;
  out += w;
  return out;
}

std::string StringUtil::formatSecond(double v) {
  // The fraction is cut, not rounded: 125.97 becomes 125 and gives "02:05". Minutes wrap at 60, so
  // 3725 seconds give "02:05" too.
  const double s = std::floor(std::floor(v * 10) / 10);
  return pad2(std::fmod(std::floor(s / 60), 60)) + ":" + pad2(std::fmod(s, 60));
}

std::string StringUtil::formatString(std::string_view format, const platform::ValueList& rest) {
  std::string text(format);
  // Each argument is filled into the result of the previous ones, so a "{1}" brought in by
  // argument 0 is replaced by argument 1.
  for (size_t i = 0; i < rest.size(); ++i) {
    const std::string token = "{" + std::to_string(i) + "}";
    const std::string replacement = rest[i].toString();
    std::string out;
    size_t from = 0;
    // The search goes on in the unchanged text behind the token, so an argument containing its own
    // token is not expanded again.
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, from)) {
      out.append(text, from, at - from);
      out += expandReplacement(replacement, text, at, token.size());
      from = at + token.size();
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
  }
  return text;
}

std::string StringUtil::generateUniqueName() {
  static std::mt19937_64 random{std::random_device{}()};
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  uint64_t value =
      static_cast<uint64_t>(nowMs) * 1000u + static_cast<uint64_t>(std::ceil(unit(random) * 1000));
  static constexpr char kDigits[] = "0123456789abcdefghijklmnop";
  std::string out;
  // Remainders come lowest digit first, hence the insertion at the front: 27 gives "11". The body
  // runs at least once, so 0 would still give "0".
  do {
    out.insert(out.begin(), kDigits[value % 26]);
    value /= 26;
  } while (value != 0);
  return out;
}

Value StringUtil::cloneObject(const Value& source) {
  return Cloner().clone(source);
}

}  // namespace tarvine
