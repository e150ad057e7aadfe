#pragma once
// How a layout controller offers its methods to layouts and scripts: a
// reflection method entry that calls a member taking nothing (or the first
// argument, undefined when none is given) and answers undefined, and a script
// function that calls a member while the controller lives (bound weakly, so
// a view holding it never keeps the controller alive).

#include <functional>

#include "platform/core/Callable.h"
#include "platform/core/Object.h"

namespace kestrova::app {

template <class A>
std::function<platform::Value(A&, const platform::ValueList&)> methodEntry(void (A::*method)()) {
  return [method](A& a, const platform::ValueList&) {
    (a.*method)();
    return platform::Value();
  };
}

template <class A>
std::function<platform::Value(A&, const platform::ValueList&)> methodEntry(void (A::*method)(const platform::Value&)) {
  return [method](A& a, const platform::ValueList& args) {
    (a.*method)(args.empty() ? platform::Value() : args[0]);
    return platform::Value();
  };
}

template <class A>
platform::Value weakScriptFunction(A* self, void (A::*method)()) {
  auto call = platform::callable_mp(self, method);
  return platform::Value::function([call](const platform::ValueList&) {
    call();
    return platform::Value();
  });
}

}  // namespace kestrova::app
