#pragma once
// The dynamic value every layer above the platform trades in: the scalar,
// container and reference kinds of a dynamic script language, with its
// conversions. Arrays, maps, byte arrays, host objects and functions are
// shared references; copying a Value never copies them. Destroying a nested
// array or map of any depth takes bounded stack.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

class Object;
class ByteArray;
class Value;

using ObjectRef = std::shared_ptr<Object>;
using ValueList = std::vector<Value>;
using NativeFunction = std::function<Value(const ValueList& args)>;

// Insertion-ordered string-keyed map. Small maps are searched in order; a
// map that grows past a few entries keeps a hash index of its keys, so
// decoding a large JSON object or a cache index stays linear.
class ValueMap {
 public:
  using Entry = std::pair<std::string, Value>;
  ValueMap();
  ValueMap(const ValueMap& other);
  ValueMap& operator=(const ValueMap& other);
  ~ValueMap();

  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  void set(std::string_view key, Value v);
  bool remove(std::string_view key);
  bool has(std::string_view key) const { return find(key) != nullptr; }
  size_t size() const;
  const std::vector<Entry>& entries() const { return entries_; }
  void clear();

 private:
  struct Index;
  long indexOf(std::string_view key) const;

  std::vector<Entry> entries_;
  mutable std::unique_ptr<Index> index_;  // built on demand, dropped on removal
};

struct FunctionData {
  NativeFunction fn;
  std::string name;  // for diagnostics
};

class Value {
 public:
  // The deepest nesting of arrays and maps that JSON text may hold, that
  // encoding writes and that the script heap hands back; deeper input is
  // refused with an error instead of exhausting the stack.
  static constexpr size_t kMaxNesting = 512;

  enum class Kind : uint8_t { Undefined, Null, Boolean, Number, Int, Uint, String, Array, Map, Bytes, Host, Function };

  Value() = default;
  Value(std::nullptr_t) : kind_(Kind::Null) {}
  Value(bool b) : kind_(Kind::Boolean), num_(b ? 1 : 0) {}
  Value(int i) : kind_(Kind::Int), num_(i) {}
  Value(unsigned u) : kind_(Kind::Uint), num_(u) {}
  Value(long v) : kind_(Kind::Number), num_(static_cast<double>(v)) {}
  Value(unsigned long v) : kind_(Kind::Number), num_(static_cast<double>(v)) {}
  Value(long long v) : kind_(Kind::Number), num_(static_cast<double>(v)) {}
  Value(unsigned long long v) : kind_(Kind::Number), num_(static_cast<double>(v)) {}
  Value(double d) : kind_(Kind::Number), num_(d) {}
  Value(float f) : kind_(Kind::Number), num_(f) {}
  Value(const char* s);
  Value(std::string s);
  Value(std::string_view s) : Value(std::string(s)) {}
  Value(std::shared_ptr<ByteArray> bytes);
  template <class T, std::enable_if_t<std::is_base_of_v<Object, T>, int> = 0>
  Value(std::shared_ptr<T> obj) : Value(ObjectRef(std::move(obj)), HostTag{}) {}

  static Value array();
  static Value array(std::initializer_list<Value> items);
  static Value fromList(ValueList items);
  static Value map();
  static Value map(std::initializer_list<std::pair<std::string, Value>> entries);
  static Value function(NativeFunction fn, std::string name = {});
  static Value number(double d) { return Value(d); }
  static Value null() { return Value(nullptr); }

  Kind kind() const { return kind_; }
  bool isUndefined() const { return kind_ == Kind::Undefined; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isNullish() const { return kind_ == Kind::Undefined || kind_ == Kind::Null; }
  bool isBool() const { return kind_ == Kind::Boolean; }
  bool isNumber() const { return kind_ == Kind::Number || kind_ == Kind::Int || kind_ == Kind::Uint; }
  bool isString() const { return kind_ == Kind::String; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isMap() const { return kind_ == Kind::Map; }
  bool isBytes() const { return kind_ == Kind::Bytes; }
  bool isHost() const { return kind_ == Kind::Host; }
  bool isFunction() const { return kind_ == Kind::Function; }
  // The script-visible type name: "undefined", "object", "boolean", "number", "string", "function".
  const char* typeOf() const;

  // ECMAScript conversions. An array's text joins its elements' texts; an
  // array met again inside itself is written as empty, as the script
  // language does, and nesting of any depth is written without recursion.
  double toNumber() const;
  std::string toString() const;
  bool truthy() const;
  bool toBool() const { return truthy(); }
  int32_t toInt32() const;
  uint32_t toUint32() const;

  // The string held (empty for other kinds); no conversion.
  const std::string& str() const;

  // Containers. get/set work on maps (member), arrays (index text) and host
  // objects (reflected property). Missing members read as undefined.
  Value get(std::string_view key) const;
  void set(std::string_view key, Value v);
  bool has(std::string_view key) const;
  bool remove(std::string_view key);
  Value at(size_t index) const;
  void setAt(size_t index, Value v);
  void push(Value v);
  size_t length() const;  // array length, map size, string bytes, byte array length
  std::vector<std::string> keys() const;

  // Direct access to shared containers; null when the kind differs.
  ValueList* list() const;
  ValueMap* members() const;
  std::shared_ptr<ByteArray> bytes() const;
  const ObjectRef& host() const;
  template <class T>
  std::shared_ptr<T> as() const {
    return kind_ == Kind::Host ? std::dynamic_pointer_cast<T>(host()) : nullptr;
  }
  const FunctionData* functionData() const;

  // Calls a function value; throws std::runtime_error for other kinds.
  Value call(const ValueList& args = {}) const;
  // Calls a method by name on a host object or a function member of a map.
  Value callMethod(std::string_view name, const ValueList& args = {}) const;

  // Identity for reference kinds, value for the rest (strict equality, NaN != NaN).
  bool strictEquals(const Value& other) const;
  bool looseEquals(const Value& other) const;
  bool operator==(const Value& other) const { return strictEquals(other); }
  bool sameReference(const Value& other) const;
  // How many Values share this one's array, map, byte array, host object or
  // function (0 for the other kinds): what a cycle collector compares with
  // the references it can see.
  long referenceCount() const { return ref_.use_count(); }

  // Deep copy of arrays and maps; an array or map reached twice is copied once
  // and stays shared in the copy. Byte arrays are copied, host objects and
  // functions shared. Works without recursion, so any depth is copied.
  Value deepClone() const;

  // Throws JsonError on bad text and on nesting deeper than kMaxNesting.
  static Value fromJson(std::string_view text);
  // Throws JsonError on NaN/Infinity, on cycles and on nesting deeper than kMaxNesting.
  std::string toJson(bool pretty = false) const;

  // Number text in the shortest round-trip ECMAScript form.
  static std::string numberToString(double d);
  // ECMAScript ToNumber of a text: trimmed, "" -> 0, hex, Infinity, else NaN.
  static double stringToNumber(std::string_view s);

 private:
  struct HostTag {};
  Value(ObjectRef obj, HostTag);
  // Releases the containers held by a dying array or map without deep
  // recursion (see Value.cpp).
  friend struct ValueReaper;

  Kind kind_ = Kind::Undefined;
  double num_ = 0;
  std::shared_ptr<void> ref_;
};

class JsonError : public std::exception {
 public:
  explicit JsonError(std::string msg) : msg_(std::move(msg)) {}
  const char* what() const noexcept override { return msg_.c_str(); }

 private:
  std::string msg_;
};

}  // namespace platform
