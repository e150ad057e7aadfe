#pragma once
// A member function offered to scripts and layouts by name, as a reflection
// method entry (ClassBuilder::method): each argument is converted from its
// Value by the parameter's type as a script converts it (ScriptArg), the
// result to a Value (undefined for void). An argument not given is
// undefined; for the last parameters, an argument not given or undefined is
// the matching one of the defaults (as a script's default parameters are).
//
//   ClassBuilder<Foo>("Foo", &Base::staticClassInfo())
//       .method("moveBy", platform::bindMethod(&Foo::moveBy))        // void moveBy(double, double)
//       .method("invalidate", platform::bindMethod(&Foo::invalidate, 1))  // the flag 1 when none is given

#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/core/Object.h"

namespace platform {

// The script's conversion of a method argument: as a field's (ValueConvert),
// except that a Boolean is the value's truthiness ("false" is a true text)
// and a text the value's text (null is "null", undefined "undefined").
template <class T>
struct ScriptArg {
  static T from(const Value& v) { return ValueConvert<T>::from(v); }
};
template <>
struct ScriptArg<bool> {
  static bool from(const Value& v) { return v.truthy(); }
};
template <>
struct ScriptArg<std::string> {
  static std::string from(const Value& v) { return v.toString(); }
};
// A text that may be missing: null and undefined are none.
template <>
struct ScriptArg<std::optional<std::string>> {
  static std::optional<std::string> from(const Value& v) {
    return v.isNullish() ? std::nullopt : std::optional<std::string>(v.toString());
  }
};

namespace method_bind_detail {

template <class R, class... A, class Self, class Call, size_t... I>
Value callWith(Self& self, const Call& call, const ValueList& given, const ValueList& defaults,
               std::index_sequence<I...>) {
  constexpr size_t count = sizeof...(A);
  auto argument = [&](size_t i) -> Value {
    const size_t firstDefault = count - defaults.size();
    const bool defaulted = i >= firstDefault;
    if (i < given.size() && !(defaulted && given[i].isUndefined())) return given[i];
    return defaulted ? defaults[i - firstDefault] : Value();
  };
  (void)argument;
  if constexpr (std::is_void_v<R>) {
    call(self, ScriptArg<std::decay_t<A>>::from(argument(I))...);
    return Value();
  } else {
    return ValueConvert<std::decay_t<R>>::to(call(self, ScriptArg<std::decay_t<A>>::from(argument(I))...));
  }
}

template <class Self, class R, class... A, class Call, class... D>
auto entry(Call call, D... defaults) {
  static_assert(sizeof...(D) <= sizeof...(A), "more defaults than parameters");
  const ValueList fallback{ValueConvert<std::decay_t<D>>::to(defaults)...};
  return [call, fallback](Self& self, const ValueList& given) {
    return callWith<R, A...>(self, call, given, fallback, std::index_sequence_for<A...>());
  };
}

}  // namespace method_bind_detail

template <class C, class R, class... A, class... D>
auto bindMethod(R (C::*fn)(A...), D... defaults) {
  return method_bind_detail::entry<C, R, A...>([fn](C& c, auto&&... args) { return (c.*fn)(args...); },
                                              defaults...);
}
template <class C, class R, class... A, class... D>
auto bindMethod(R (C::*fn)(A...) const, D... defaults) {
  return method_bind_detail::entry<C, R, A...>([fn](C& c, auto&&... args) { return (c.*fn)(args...); },
                                              defaults...);
}

}  // namespace platform
