/*
 * Implements the dynamic Value: scalars sit in num_, other payloads behind the type-erased ref_,
 * and kind_ decides which cast of ref_ is valid. Factories set kind_ and ref_ together; accessors
 * such as list(), members() and str() check kind_ before casting, and conversions, property access
 * and equality build on them. Copies share one container, so a write through one Value shows in
 * the others. Nested data is destroyed, joined to text and cloned with explicit queues or stacks
 * instead of unbounded recursion. Nothing here locks, so threads sharing a container must
 * coordinate themselves.
 */
#include "platform/core/Value.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/ByteArray.h"
#include "platform/core/Object.h"

namespace platform {

// ---------------------------------------------------------------- release

// A dying array or map releases the containers it holds itself, before its
// storage goes, counting how deep such releases are nested on this thread.
// Past kInlineDepth the containers are not released in place but queued, and
// the outermost release drains the queue; so destroying a chain of any depth
// never nests more than kInlineDepth destructors. The thread-local state is
// trivially destructible, so values destroyed at exit still find it.
struct ValueReaper {
  static constexpr unsigned kInlineDepth = 64;

  struct Deferred {
    std::shared_ptr<void> ref;
    Deferred* next;
  };
  static thread_local unsigned depth;
  static thread_local Deferred* queue;

  static bool isContainer(const Value& v) { return v.kind_ == Value::Kind::Array || v.kind_ == Value::Kind::Map; }

  // Drops v's reference to its container, at once or through the queue. A moved-from Value keeps
  // its kind but has an empty ref_, hence the second test. Only this one reference goes: a
  // container that another Value still shares survives.
  static void releaseOne(Value& v) {
    if (!isContainer(v) || !v.ref_) return;
    if (depth > kInlineDepth) {
      queue = new Deferred{std::move(v.ref_), queue};
    } else {
      v.ref_.reset();
    }
    // The kind must change along with ref_, or list() and members() would return null for a value
    // that still claims to be a container.
    v.kind_ = Value::Kind::Undefined;
  }

  // Runs each() one level deeper, so the releases it makes see the new depth. A nested call
  // returns with depth still above zero and leaves the queue to the outermost one.
  template <class Each>
  static void release(Each&& each) {
    ++depth;
    each();
    --depth;
    if (depth != 0) return;
    while (queue) {
      Deferred* d = queue;
      // Unlink the entry first: the reset below may run destructors that push new entries onto the
      // same queue.
      queue = d->next;
      ++depth;  // releases made by this one queue behind it
      d->ref.reset();
      --depth;
      delete d;
    }
  }
};

thread_local unsigned ValueReaper::depth = 0;
thread_local ValueReaper::Deferred* ValueReaper::queue = nullptr;

namespace {
// The storage of an array value.
struct ArrayData final : ValueList {
  ArrayData() = default;
  explicit ArrayData(ValueList items) : ValueList(std::move(items)) {}
  // The body runs while the elements still exist; the vector base destroyed afterwards finds no
  // containers left in them, so it cannot recurse.
  ~ArrayData() {
    ValueReaper::release([this] {
      for (Value& v : *this) ValueReaper::releaseOne(v);
    });
  }
};
}  // namespace

// ---------------------------------------------------------------- ValueMap

namespace {
constexpr size_t kIndexFrom = 16;  // entries before a map keeps a hash index

// is_transparent, together with std::equal_to<>, lets the index be searched with a string_view
// without building a std::string for each lookup.
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
}  // namespace

struct ValueMap::Index {
  // Key text to position in entries_. The keys are copies, so growth of entries_ does not disturb
  // them, but whatever shifts positions must drop the index.
  std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> positions;
};

ValueMap::ValueMap() = default;
// The index is not copied; the new map builds its own when a lookup needs it. Nested containers
// stay shared, because copying an entry's Value copies only its reference.
ValueMap::ValueMap(const ValueMap& other) : entries_(other.entries_) {}
ValueMap& ValueMap::operator=(const ValueMap& other) {
  if (this != &other) {
    entries_ = other.entries_;
    // The old positions describe the replaced entries.
    index_.reset();
  }
  return *this;
}
ValueMap::~ValueMap() {
  ValueReaper::release([this] {
    for (Entry& e : entries_) ValueReaper::releaseOne(e.second);
  });
}

size_t ValueMap::size() const { return entries_.size(); }

// Returns the position of key, or -1. With 15 entries it scans; with 16 the first lookup builds
// the index and later ones reuse it. That build writes index_ even through a const map, so
// concurrent lookups on one map are not mere reads.
long ValueMap::indexOf(std::string_view key) const {
  if (entries_.size() < kIndexFrom) {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].first == key) return static_cast<long>(i);
    return -1;
  }
  if (!index_) {
    index_ = std::make_unique<Index>();
    index_->positions.reserve(entries_.size() * 2);
    for (size_t i = 0; i < entries_.size(); ++i) index_->positions.emplace(entries_[i].first, i);
  }
  auto it = index_->positions.find(key);
  return it == index_->positions.end() ? -1 : static_cast<long>(it->second);
}

// The pointer goes straight into entries_, so it holds only until the next change that adds or
// removes an entry.
const Value* ValueMap::find(std::string_view key) const {
  long i = indexOf(key);
  return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)].second;
}

Value* ValueMap::find(std::string_view key) {
  long i = indexOf(key);
  return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)].second;
}

// An existing key keeps its place and gets the new value; a new key goes to the end. The find()
// also builds a due index: adding the 17th entry first indexes positions 0 to 15, then the emplace
// below adds 16.
void ValueMap::set(std::string_view key, Value v) {
  if (Value* slot = find(key)) {
    *slot = std::move(v);
    return;
  }
  entries_.emplace_back(std::string(key), std::move(v));
  if (index_) index_->positions.emplace(entries_.back().first, entries_.size() - 1);
}

bool ValueMap::remove(std::string_view key) {
  long i = indexOf(key);
  if (i < 0) return false;
  // Erasing shifts the later entries down, which keeps insertion order but costs time linear in
  // the map's size, and the next lookup in a large map rebuilds the index.
  entries_.erase(entries_.begin() + i);
  index_.reset();  // positions after i moved
  return true;
}

void ValueMap::clear() {
  entries_.clear();
  index_.reset();
}

// ---------------------------------------------------------------- construction

namespace {
const std::string kEmpty;
const ObjectRef kNoHost;

// Length of the ECMAScript white space or line terminator starting at s[0]
// (tab, LF, VT, FF, CR, space, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000, U+FEFF in UTF-8), or 0.
size_t jsSpaceAt(std::string_view s) {
  if (s.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (s.size() >= 2 && c == 0xC2 && static_cast<unsigned char>(s[1]) == 0xA0) return 2;
  // The forms left to test take three bytes.
  if (s.size() < 3) return 0;
  unsigned char c1 = static_cast<unsigned char>(s[1]), c2 = static_cast<unsigned char>(s[2]);
  switch (c) {
    case 0xE1: return c1 == 0x9A && c2 == 0x80 ? 3 : 0;  // U+1680
    case 0xE2:
      if (c1 == 0x80) return (c2 <= 0x8A && c2 >= 0x80) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF ? 3 : 0;
      return c1 == 0x81 && c2 == 0x9F ? 3 : 0;            // U+205F
    case 0xE3: return c1 == 0x80 && c2 == 0x80 ? 3 : 0;  // U+3000
    case 0xEF: return c1 == 0xBB && c2 == 0xBF ? 3 : 0;  // U+FEFF
    default: return 0;
  }
}

// Length of the white space or line terminator that ends s, or 0. The lead
// bytes of the multi-byte forms are never continuation bytes, so reading
// backwards cannot split a character of valid UTF-8.
size_t jsSpaceBefore(std::string_view s) {
  // The match must span exactly the n bytes tried. For text ending in C2 A0, n = 1 sees A0 alone
  // and fails, and n = 2 matches; for " a", n = 2 finds a space of length 1, which does not end
  // the text.
  for (size_t n = 1; n <= 3 && n <= s.size(); ++n)
    if (jsSpaceAt(s.substr(s.size() - n)) == n) return n;
  return 0;
}

// Removes white space and line terminators at both ends, as ECMAScript's
// StringToNumber does.
std::string_view trimJs(std::string_view s) {
  while (size_t n = jsSpaceAt(s)) s.remove_prefix(n);
  while (size_t n = jsSpaceBefore(s)) s.remove_suffix(n);
  return s;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of hex digits rounded once to the nearest double (ties to even),
// as ECMAScript reads "0x..." texts; NaN when a character is no hex digit.
double hexToNumber(std::string_view digits) {
  uint64_t top = 0;     // the first 16 significant digits, exactly
  int shift = 0;        // bits dropped below `top`
  bool sticky = false;  // whether any dropped digit was non-zero
  for (char c : digits) {
    int d = hexDigit(c);
    if (d < 0) return std::numeric_limits<double>::quiet_NaN();
    // Leading zeros leave top at 0 and so use up none of its 16 digits. Once the highest four bits
    // are occupied, a further digit only adds to the exponent and to sticky.
    if (top >> 60 == 0) {
      top = top << 4 | static_cast<uint64_t>(d);
    } else {
      shift += 4;
      sticky |= d != 0;
    }
  }
  int bits = 64 - std::countl_zero(top);
  // Digits are dropped only after top has filled past 60 bits, so shift is still 0 here. No digits
  // or only zeros give bits = 0 and the result 0.
  if (bits <= 53) return std::ldexp(static_cast<double>(top), shift);  // exact (nothing was dropped)
  int drop = bits - 53;
  uint64_t kept = top >> drop;
  uint64_t rest = top & ((uint64_t(1) << drop) - 1);
  uint64_t half = uint64_t(1) << (drop - 1);
  // Ties go to the even neighbour. 0x20000000000001 has 54 bits: kept is 2^52 (even) and rest
  // equals half, so it stays and gives 2^53. For 0x20000000000003 kept is odd, moves up, and gives
  // 2^53 + 4. A non-zero dropped digit means the value lies above the tie.
  if (rest > half || (rest == half && (sticky || (kept & 1)))) ++kept;
  return std::ldexp(static_cast<double>(kept), drop + shift);  // Infinity past the largest double
}
}  // namespace

// A null pointer becomes the empty string, not the Null kind; std::string must not be built from
// null.
Value::Value(const char* s) : kind_(Kind::String), ref_(std::make_shared<std::string>(s ? s : "")) {}
Value::Value(std::string s) : kind_(Kind::String), ref_(std::make_shared<std::string>(std::move(s))) {}
// A null pointer becomes the Null kind, so code that finds Kind::Bytes need not expect a value
// built without a byte array.
Value::Value(std::shared_ptr<ByteArray> bytes) {
  if (bytes) {
    kind_ = Kind::Bytes;
    ref_ = std::move(bytes);
  } else {
    kind_ = Kind::Null;
  }
}
Value::Value(ObjectRef obj, HostTag) {
  if (obj) {
    kind_ = Kind::Host;
    // The shared pointer is boxed so that host() can return a reference to it. Two Values built
    // from one object therefore have different ref_ boxes, and identity must be judged on host().
    ref_ = std::make_shared<ObjectRef>(std::move(obj));
  } else {
    kind_ = Kind::Null;
  }
}

Value Value::array() {
  Value v;
  v.kind_ = Kind::Array;
  // Converted to ValueList before the type is erased, because list() casts the void pointer back
  // to ValueList. The control block still destroys an ArrayData, whose destructor does the bounded
  // release.
  v.ref_ = std::shared_ptr<ValueList>(std::make_shared<ArrayData>());
  return v;
}

Value Value::array(std::initializer_list<Value> items) { return fromList(ValueList(items)); }

Value Value::fromList(ValueList items) {
  Value v;
  v.kind_ = Kind::Array;
  v.ref_ = std::shared_ptr<ValueList>(std::make_shared<ArrayData>(std::move(items)));
  return v;
}

Value Value::map() {
  Value v;
  v.kind_ = Kind::Map;
  v.ref_ = std::make_shared<ValueMap>();
  return v;
}

Value Value::map(std::initializer_list<std::pair<std::string, Value>> entries) {
  Value v = map();
  // A repeated key overwrites: {"a", 1}, {"a", 2} leaves one entry, "a" = 2, at the first one's
  // position.
  for (const auto& e : entries) v.members()->set(e.first, e.second);
  return v;
}

// Each call makes a new FunctionData, so two values made from the same callable are not strictly
// equal, while copies of one value are.
Value Value::function(NativeFunction fn, std::string name) {
  Value v;
  v.kind_ = Kind::Function;
  v.ref_ = std::make_shared<FunctionData>(FunctionData{std::move(fn), std::move(name)});
  return v;
}

// ---------------------------------------------------------------- conversions

const char* Value::typeOf() const {
  switch (kind_) {
    case Kind::Undefined: return "undefined";
    case Kind::Boolean: return "boolean";
    case Kind::Number:
    case Kind::Int:
    case Kind::Uint: return "number";
    case Kind::String: return "string";
    case Kind::Function: return "function";
    // Null lands here as well as arrays, maps, byte arrays and host objects.
    default: return "object";
  }
}

double Value::stringToNumber(std::string_view in) {
  std::string_view s = trimJs(in);
  if (s.empty()) return 0;
  // Only unsigned hex is taken: "-0x10" falls through to the decimal scan, which stops at the x
  // and gives NaN. A bare "0x" ends the same way.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return hexToNumber(s.substr(2));
  std::string_view body = s;
  bool neg = false;
  if (body[0] == '+' || body[0] == '-') {
    neg = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body == "Infinity") return neg ? -INFINITY : INFINITY;
  // StrDecimalLiteral: digits [. digits] | . digits, then optional exponent.
  size_t i = 0, intDigits = 0, fracDigits = 0;
  while (i < body.size() && isdigit(static_cast<unsigned char>(body[i]))) ++i, ++intDigits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && isdigit(static_cast<unsigned char>(body[i]))) ++i, ++fracDigits;
  }
  // Needs a digit on at least one side of the point: "5." and ".5" pass, while ".", "+" and "e5"
  // do not.
  if (intDigits + fracDigits == 0) return std::numeric_limits<double>::quiet_NaN();
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    size_t j = i + 1;
    if (j < body.size() && (body[j] == '+' || body[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < body.size() && isdigit(static_cast<unsigned char>(body[j]))) ++j, ++expDigits;
    // An exponent mark without digits, as in "1e" or "1e+", spoils the whole text instead of being
    // ignored.
    if (expDigits == 0) return std::numeric_limits<double>::quiet_NaN();
    i = j;
  }
  if (i != body.size()) return std::numeric_limits<double>::quiet_NaN();
  // strtod sees only text that passed the scan, since by itself it would also accept forms such as
  // "inf", "nan" or a number followed by other characters. The copy supplies the terminating null,
  // and s still has its sign, so "-0" yields negative zero.
  std::string text(s);
  return std::strtod(text.c_str(), nullptr);
}

std::string Value::numberToString(double d) {
  if (std::isnan(d)) return "NaN";
  // Also catches negative zero, which is written without a sign.
  if (d == 0) return "0";
  if (std::isinf(d)) return d < 0 ? "-Infinity" : "Infinity";
  std::string sign;
  if (d < 0) {
    sign = "-";
    d = -d;
  }
  // Shortest digits that round-trip, as "d.ddde[+-]x".
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  size_t ePos = sci.find('e');
  std::string mant = sci.substr(0, ePos);
  int exp = std::atoi(sci.c_str() + ePos + 1);
  // The digits without their point, with n placing the point: 1234.5 arrives as "1.2345e+03", so
  // digits is "12345", k = 5, exp = 3 and n = 4.
  std::string digits;
  for (char c : mant)
    if (c != '.') digits += c;
  int k = static_cast<int>(digits.size());
  int n = exp + 1;  // position of the decimal point relative to the digits
  std::string out;
  // Whole numbers, padded with zeros: 100 has digits "1" and n = 3. The limit of 21 makes 1e20
  // print in full and 1e21 as "1e+21".
  if (k <= n && n <= 21) {
    out = digits + std::string(n - k, '0');
  } else if (0 < n && n <= 21) {
    // Here n < k, so the point falls inside the digits: n = 4 turns "12345" into "1234.5".
    out = digits.substr(0, n) + "." + digits.substr(n);
  } else if (-6 < n && n <= 0) {
    // Small fractions: 0.000001 has n = -5 and gets five zeros after the point; 1e-7 has n = -6
    // and takes the exponent form below.
    out = "0." + std::string(-n, '0') + digits;
  } else {
    int e = n - 1;
    std::string es = (e >= 0 ? "+" : "-") + std::to_string(std::abs(e));
    out = k == 1 ? digits + "e" + es : digits.substr(0, 1) + "." + digits.substr(1) + "e" + es;
  }
  return sign + out;
}

double Value::toNumber() const {
  switch (kind_) {
    case Kind::Undefined: return std::numeric_limits<double>::quiet_NaN();
    case Kind::Null: return 0;
    case Kind::Boolean:
    case Kind::Number:
    case Kind::Int:
    case Kind::Uint: return num_;
    case Kind::String: return stringToNumber(str());
    // So [] reads as 0 (empty text), [7] as 7, and [1, 2] as NaN because "1,2" is no number.
    case Kind::Array: {
      // As the script language does: via the array's text.
      return stringToNumber(toString());
    }
    default: return std::numeric_limits<double>::quiet_NaN();
  }
}

namespace {
// Array.prototype.join(",") over nested arrays, with an explicit stack; an
// array that is already being written (a cycle) is written as empty.
std::string arrayText(const ValueList& root) {
  struct Frame {
    const ValueList* items;
    size_t next;
  };
  std::string out;
  std::vector<Frame> stack{{&root, 0}};
  // Holds the arrays on the current path only. One that is finished is erased again, so an array
  // listed twice side by side is written twice, and just a true cycle is cut.
  std::unordered_set<const ValueList*> open{&root};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.items->size()) {
      open.erase(f.items);
      stack.pop_back();
      continue;
    }
    // Advance before a nested frame is pushed: push_back may move the frames, after which f no
    // longer refers to this one.
    const size_t i = f.next++;
    // The comma depends on position, not on content, so null and undefined leave empty slots: [1,
    // [2, 3], null] gives "1,2,3,".
    if (i) out += ',';
    const Value& item = (*f.items)[i];
    if (item.isArray()) {
      if (open.insert(item.list()).second) stack.push_back({item.list(), 0});
    } else if (!item.isNullish()) {
      out += item.toString();
    }
  }
  return out;
}
}  // namespace

std::string Value::toString() const {
  switch (kind_) {
    case Kind::Undefined: return "undefined";
    case Kind::Null: return "null";
    case Kind::Boolean: return num_ != 0 ? "true" : "false";
    case Kind::Int: return std::to_string(static_cast<int32_t>(num_));
    case Kind::Uint: return std::to_string(static_cast<uint32_t>(num_));
    case Kind::Number: return numberToString(num_);
    case Kind::String: return str();
    case Kind::Array: return arrayText(*list());
    case Kind::Map: return "[object Object]";
    case Kind::Bytes: return bytes()->toString();
    case Kind::Host: return "[object " + host()->className() + "]";
    case Kind::Function: return "function Function() {}";
  }
  return {};
}

// Reference kinds are true even when empty, so [] is true; among strings only the empty one is
// false, and "0" is true.
bool Value::truthy() const {
  switch (kind_) {
    case Kind::Undefined:
    case Kind::Null: return false;
    case Kind::Boolean:
    case Kind::Int:
    case Kind::Uint: return num_ != 0;
    case Kind::Number: return num_ != 0 && !std::isnan(num_);
    case Kind::String: return !str().empty();
    default: return true;
  }
}

int32_t Value::toInt32() const { return static_cast<int32_t>(toUint32()); }

// Wraps modulo 2^32 as ECMAScript does; NaN and the infinities give 0. toInt32 reinterprets the
// same 32 bits, so 3000000000 becomes -1294967296.
uint32_t Value::toUint32() const {
  if (kind_ == Kind::Int) return static_cast<uint32_t>(static_cast<int32_t>(num_));
  if (kind_ == Kind::Uint) return static_cast<uint32_t>(num_);
  double d = toNumber();
  if (!std::isfinite(d)) return 0;
  d = std::trunc(d);
  double m = std::fmod(d, 4294967296.0);
  // fmod keeps the sign of its first operand, and converting a negative double to unsigned would
  // be undefined. -1 becomes 4294967295 here.
  if (m < 0) m += 4294967296.0;
  return static_cast<uint32_t>(m);
}

// The reference stays valid only while the string it points into is alive; other kinds get the
// shared empty string.
const std::string& Value::str() const {
  return kind_ == Kind::String ? *static_cast<const std::string*>(ref_.get()) : kEmpty;
}

// ---------------------------------------------------------------- containers

ValueList* Value::list() const { return kind_ == Kind::Array ? static_cast<ValueList*>(ref_.get()) : nullptr; }
// Const on the Value covers the handle, not the shared container, so the pointer allows writes
// that the other holders also see.
ValueMap* Value::members() const { return kind_ == Kind::Map ? static_cast<ValueMap*>(ref_.get()) : nullptr; }
std::shared_ptr<ByteArray> Value::bytes() const {
  return kind_ == Kind::Bytes ? std::static_pointer_cast<ByteArray>(ref_) : nullptr;
}
const ObjectRef& Value::host() const {
  return kind_ == Kind::Host ? *static_cast<const ObjectRef*>(ref_.get()) : kNoHost;
}
const FunctionData* Value::functionData() const {
  return kind_ == Kind::Function ? static_cast<const FunctionData*>(ref_.get()) : nullptr;
}

namespace {
// Accepts only the canonical decimal form, so "01", "-1" and "1.5" are ordinary keys rather than
// indices. The limit of ten characters bounds the result at 9999999999. out is untouched on
// failure.
bool parseIndex(std::string_view key, size_t& out) {
  if (key.empty() || key.size() > 10) return false;
  if (key.size() > 1 && key[0] == '0') return false;
  size_t v = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}
}  // namespace

Value Value::get(std::string_view key) const {
  switch (kind_) {
    case Kind::Map: {
      const Value* v = members()->find(key);
      return v ? *v : Value();
    }
    case Kind::Array: {
      if (key == "length") return Value(static_cast<double>(list()->size()));
      size_t i;
      return parseIndex(key, i) ? at(i) : Value();
    }
    case Kind::String:
      if (key == "length") return Value(static_cast<double>(str().size()));
      // Strings offer only their length, counted in bytes; single characters are not readable by
      // index.
      return Value();
    case Kind::Host: return host()->getProperty(key);
    default: return Value();
  }
}

// Writes into the shared container, so copies of this Value see the change. On an array, a key
// that is neither an index nor "length" is ignored; kinds without settable members throw.
void Value::set(std::string_view key, Value v) {
  switch (kind_) {
    case Kind::Map: members()->set(key, std::move(v)); return;
    case Kind::Array: {
      size_t i;
      if (parseIndex(key, i)) setAt(i, std::move(v));
      else if (key == "length") list()->resize(v.toUint32());
      return;
    }
    case Kind::Host: host()->setProperty(key, v); return;
    default: throw std::runtime_error("Cannot set property " + std::string(key) + " of " + toString());
  }
}

bool Value::has(std::string_view key) const {
  switch (kind_) {
    case Kind::Map: return members()->has(key);
    case Kind::Array: {
      size_t i;
      return parseIndex(key, i) && i < list()->size();
    }
    case Kind::Host: return host()->hasProperty(key);
    default: return false;
  }
}

// Removing from an array blanks the slot but keeps the length, so later elements do not move and
// has() still reports that index. Kinds other than map and array return false.
bool Value::remove(std::string_view key) {
  if (kind_ == Kind::Map) return members()->remove(key);
  if (kind_ == Kind::Array) {
    size_t i;
    if (parseIndex(key, i) && i < list()->size()) {
      (*list())[i] = Value();
      return true;
    }
  }
  return false;
}

Value Value::at(size_t index) const {
  if (kind_ == Kind::Array) {
    const auto& l = *list();
    return index < l.size() ? l[index] : Value();
  }
  if (kind_ == Kind::Map) return get(std::to_string(index));
  return Value();
}

void Value::setAt(size_t index, Value v) {
  if (kind_ != Kind::Array) {
    set(std::to_string(index), std::move(v));
    return;
  }
  auto& l = *list();
  // Writing past the end fills the gap with undefined: setAt(5) on two elements makes the length 6
  // and leaves slots 2 to 4 undefined.
  if (index >= l.size()) l.resize(index + 1);
  l[index] = std::move(v);
}

void Value::push(Value v) {
  if (kind_ != Kind::Array) throw std::runtime_error("push on a non-array value");
  list()->push_back(std::move(v));
}

size_t Value::length() const {
  switch (kind_) {
    case Kind::Array: return list()->size();
    case Kind::Map: return members()->size();
    case Kind::String: return str().size();
    case Kind::Bytes: return bytes()->length();
    default: return 0;
  }
}

std::vector<std::string> Value::keys() const {
  std::vector<std::string> out;
  if (kind_ == Kind::Map) {
    for (const auto& e : members()->entries()) out.push_back(e.first);
  } else if (kind_ == Kind::Array) {
    for (size_t i = 0; i < list()->size(); ++i) out.push_back(std::to_string(i));
  }
  return out;
}

Value Value::call(const ValueList& args) const {
  const FunctionData* f = functionData();
  // Tests for an empty std::function too, so it gives this error instead of
  // std::bad_function_call.
  if (!f || !f->fn) throw std::runtime_error("TypeError: value is not a function");
  return f->fn(args);
}

Value Value::callMethod(std::string_view name, const ValueList& args) const {
  if (kind_ == Kind::Host) return host()->callMethod(name, args);
  // This copy keeps the function alive during the call, even if the callee removes it from the
  // map. The receiver is not passed to it.
  Value fn = get(name);
  if (!fn.isFunction()) throw std::runtime_error("TypeError: " + std::string(name) + " is not a function");
  return fn.call(args);
}

// ---------------------------------------------------------------- equality

bool Value::sameReference(const Value& o) const {
  // Meaningful for reference kinds only: two scalars of one kind both have an empty ref_ and would
  // match whatever their numbers, so strictEquals deals with them before calling this.
  if (kind_ != o.kind_) return false;
  if (kind_ == Kind::Host) return host() == o.host();
  return ref_ == o.ref_;
}

bool Value::strictEquals(const Value& o) const {
  // The three numeric kinds compare by value, so Int 1 equals Number 1. NaN differs even from
  // itself.
  if (isNumber() && o.isNumber()) return toNumber() == o.toNumber();
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case Kind::Undefined:
    case Kind::Null: return true;
    case Kind::Boolean: return num_ == o.num_;
    case Kind::String: return str() == o.str();
    default: return sameReference(o);
  }
}

bool Value::looseEquals(const Value& o) const {
  if (isNullish() || o.isNullish()) return isNullish() && o.isNullish();
  // Relies on the order of Kind: Array and the kinds declared after it are references, those
  // before it are not. A new kind must go on the proper side.
  bool aRef = kind_ >= Kind::Array, bRef = o.kind_ >= Kind::Array;
  if (aRef && bRef) return sameReference(o);
  if (kind_ == o.kind_ || (isNumber() && o.isNumber())) return strictEquals(o);
  if (isString() && o.isString()) return str() == o.str();
  // Mixed primitives (and objects against primitives) compare as numbers,
  // except string against object, which compares texts.
  if ((isString() && bRef) || (aRef && o.isString())) return toString() == o.toString();
  // For example true == "1" compares 1 with 1, while a map against a number compares NaN and is
  // false.
  return toNumber() == o.toNumber();
}

// ---------------------------------------------------------------- deep clone

namespace {
// Copies arrays and maps with an explicit stack: each container is copied
// empty when first met (so a second path to it finds the copy) and filled
// when its frame comes up.
class Cloner {
 public:
  Value clone(const Value& root) {
    Value out = copyOf(root);
    while (!pending_.empty()) {
      // Move the frame out before filling: copyOf may push onto pending_ and move its storage.
      // f.copy shares its container with the Value already placed in the parent, so filling it
      // here fills that one too.
      Frame f = std::move(pending_.back());
      pending_.pop_back();
      if (const ValueList* items = f.source.list()) {
        ValueList& dst = *f.copy.list();
        dst.reserve(items->size());
        for (const Value& item : *items) dst.push_back(copyOf(item));
      } else if (const ValueMap* members = f.source.members()) {
        ValueMap& dst = *f.copy.members();
        for (const auto& e : members->entries()) dst.set(e.first, copyOf(e.second));
      }
    }
    return out;
  }

 private:
  struct Frame {
    Value source;
    Value copy;
  };

  // The copy of v; a container's copy starts empty and is filled later.
  Value copyOf(const Value& v) {
    const void* key;
    switch (v.kind()) {
      case Value::Kind::Array: key = v.list(); break;
      case Value::Kind::Map: key = v.members(); break;
      case Value::Kind::Bytes: key = v.bytes().get(); break;
      default: return v;
    }
    // This is what ends cycles: for an array that contains itself, the inner visit finds the outer
    // copy, so the clone contains itself as well.
    auto it = seen_.find(key);
    if (it != seen_.end()) return it->second;
    Value copy;
    if (v.isBytes()) {
      copy = Value(std::make_shared<ByteArray>(v.bytes()->vector()));
    } else {
      copy = v.isArray() ? Value::array() : Value::map();
      pending_.push_back({v, copy});
    }
    seen_.emplace(key, copy);
    return copy;
  }

  // Source container address to its copy. The addresses stay unique because the root keeps the
  // source containers alive during the clone.
  std::unordered_map<const void*, Value> seen_;
  std::vector<Frame> pending_;
};
}  // namespace

Value Value::deepClone() const { return Cloner().clone(*this); }

}  // namespace platform
