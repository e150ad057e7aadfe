#pragma once
// Reflection: every class that is set, read or called by name (layout
// attributes, script access, injection by alias) derives from Object and
// declares its public properties and methods in one ClassInfo table, linked
// to its base class's table.
//
//   class Foo : public Base {
//     PLATFORM_OBJECT(Foo)
//    public:
//     double x = 0;
//   };
//   // Foo.cpp
//   const platform::ClassInfo& Foo::staticClassInfo() {
//     static const auto info = platform::ClassBuilder<Foo>("Foo", &Base::staticClassInfo())
//         .field("x", &Foo::x)
//         .method("reset", [](Foo& f, const platform::ValueList&) { f.x = 0; return platform::Value(); })
//         .build();
//     return info;
//   }

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace platform {

class Object;

struct Property {
  std::function<Value(const Object&)> get;      // empty for write-only
  std::function<void(Object&, const Value&)> set;  // empty for read-only
};

struct Method {
  std::function<Value(Object&, const ValueList&)> call;
};

struct ClassInfo {
  std::string name;
  const ClassInfo* base = nullptr;
  std::map<std::string, Property, std::less<>> properties;
  std::map<std::string, Method, std::less<>> methods;

  const Property* findProperty(std::string_view key) const;
  const Method* findMethod(std::string_view key) const;
  bool isA(const ClassInfo& other) const;
  // Every property name along the chain, base first, without duplicates.
  std::vector<std::string> propertyNames() const;
};

// Thrown when a name is not a property or method of an object's class.
class ReflectionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  static const ClassInfo& staticClassInfo();
  virtual const ClassInfo& classInfo() const { return staticClassInfo(); }
  const std::string& className() const { return classInfo().name; }

  virtual bool hasProperty(std::string_view key) const;
  virtual Value getProperty(std::string_view key) const;     // undefined when unknown
  virtual void setProperty(std::string_view key, const Value& v);  // throws ReflectionError when unknown
  virtual bool hasMethod(std::string_view key) const;
  virtual Value callMethod(std::string_view key, const ValueList& args);  // throws ReflectionError
};

#define PLATFORM_OBJECT(Class)                                                          \
 public:                                                                               \
  static const ::platform::ClassInfo& staticClassInfo();                               \
  const ::platform::ClassInfo& classInfo() const override { return staticClassInfo(); } \
                                                                                       \
 private:

// Conversions between Value and the field types used in reflected classes.
template <class T>
struct ValueConvert;
template <>
struct ValueConvert<Value> {
  static Value from(const Value& v) { return v; }
  static Value to(const Value& v) { return v; }
};
template <>
struct ValueConvert<double> {
  static double from(const Value& v) { return v.toNumber(); }
  static Value to(double d) { return Value(d); }
};
template <>
struct ValueConvert<float> {
  static float from(const Value& v) { return static_cast<float>(v.toNumber()); }
  static Value to(float d) { return Value(static_cast<double>(d)); }
};
template <>
struct ValueConvert<int> {
  static int from(const Value& v) { return v.toInt32(); }
  static Value to(int i) { return Value(i); }
};
template <>
struct ValueConvert<unsigned> {
  static unsigned from(const Value& v) { return v.toUint32(); }
  static Value to(unsigned u) { return Value(u); }
};
template <>
struct ValueConvert<int64_t> {
  static int64_t from(const Value& v) { return static_cast<int64_t>(v.toNumber()); }
  static Value to(int64_t i) { return Value(static_cast<double>(i)); }
};
template <>
struct ValueConvert<bool> {
  // Text "false" (any case) and "0" set false, as layout attributes expect.
  static bool from(const Value& v);
  static Value to(bool b) { return Value(b); }
};
template <>
struct ValueConvert<std::string> {
  // null and undefined become the empty text.
  static std::string from(const Value& v) { return v.isNullish() ? std::string() : v.toString(); }
  static Value to(const std::string& s) { return Value(s); }
};
template <class T>
struct ValueConvert<std::shared_ptr<T>> {
  static std::shared_ptr<T> from(const Value& v) { return v.template as<T>(); }
  static Value to(const std::shared_ptr<T>& p) { return p ? Value(p) : Value(nullptr); }
};

template <class T>
class ClassBuilder {
 public:
  ClassBuilder(std::string name, const ClassInfo* base) {
    info_.name = std::move(name);
    info_.base = base;
  }
  // Goes on from a table built elsewhere (a record's field table).
  explicit ClassBuilder(ClassInfo start) : info_(std::move(start)) {}
  // A public data member, readable and writable.
  template <class F>
  ClassBuilder& field(const std::string& key, F T::*member) {
    info_.properties[key] = Property{
        [member](const Object& o) { return ValueConvert<F>::to(static_cast<const T&>(o).*member); },
        [member](Object& o, const Value& v) { static_cast<T&>(o).*member = ValueConvert<F>::from(v); }};
    return *this;
  }
  // A getter/setter pair (setter may be null for read-only).
  template <class G, class S = std::nullptr_t>
  ClassBuilder& prop(const std::string& key, G (T::*getter)() const, void (T::*setter)(S) = nullptr) {
    Property p;
    p.get = [getter](const Object& o) {
      return ValueConvert<std::decay_t<G>>::to((static_cast<const T&>(o).*getter)());
    };
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      if (setter) {
        p.set = [setter](Object& o, const Value& v) {
          (static_cast<T&>(o).*setter)(ValueConvert<std::decay_t<S>>::from(v));
        };
      }
    }
    info_.properties[key] = std::move(p);
    return *this;
  }
  // A property given by two lambdas over T.
  ClassBuilder& custom(const std::string& key, std::function<Value(const T&)> get,
                       std::function<void(T&, const Value&)> set = nullptr) {
    Property p;
    if (get) p.get = [get](const Object& o) { return get(static_cast<const T&>(o)); };
    if (set) p.set = [set](Object& o, const Value& v) { set(static_cast<T&>(o), v); };
    info_.properties[key] = std::move(p);
    return *this;
  }
  ClassBuilder& method(const std::string& key, std::function<Value(T&, const ValueList&)> fn) {
    info_.methods[key] = Method{[fn](Object& o, const ValueList& a) { return fn(static_cast<T&>(o), a); }};
    return *this;
  }
  ClassInfo build() { return std::move(info_); }

 private:
  ClassInfo info_;
};

}  // namespace platform
