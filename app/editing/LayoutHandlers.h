#pragma once
// How a layout controller offers its methods to scripts as values: a script
// function that calls a member while the controller lives (bound weakly, so
// a view holding it never keeps the controller alive). Its reflection method
// entries are platform::bindMethod's.

#include "platform/core/Callable.h"
#include "platform/core/Object.h"

namespace kestrova::app {

template <class A>
platform::Value weakScriptFunction(A* self, void (A::*method)()) {
  auto call = platform::callable_mp(self, method);
  return platform::Value::function([call](const platform::ValueList&) {
    call();
    return platform::Value();
  });
}

}  // namespace kestrova::app
