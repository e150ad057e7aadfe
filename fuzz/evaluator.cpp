// Script text of downloaded films in the evaluator: every call ends within
// its run-time and memory bounds, whatever the text does, and what comes
// back prints safely.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/script/ScriptHeap.h"

namespace {

using platform::Value;

// Empties every array and map reachable from v, so cycles a script made
// between host values are freed (the leak checker stays on).
void release(const Value& root) {
  std::vector<Value> todo{root}, found;
  std::unordered_set<const void*> seen;
  while (!todo.empty()) {
    Value v = todo.back();
    todo.pop_back();
    const void* key = v.isArray() ? static_cast<const void*>(v.list()) : v.isMap() ? static_cast<const void*>(v.members()) : nullptr;
    if (!key || !seen.insert(key).second) continue;
    found.push_back(v);
    if (v.isArray()) todo.insert(todo.end(), v.list()->begin(), v.list()->end());
    else for (const auto& e : v.members()->entries()) todo.push_back(e.second);
  }
  for (Value& v : found) {
    if (v.isArray()) v.list()->clear();
    else v.members()->clear();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view program(reinterpret_cast<const char*>(data), size);
  Value context = Value::map({{"n", 3}, {"s", "text"}, {"list", Value::array({1, 2})}, {"obj", Value::map({{"k", "v"}})}});
  // One heap for the whole run, as the app keeps one for its own script
  // text: what one program leaves behind must not break the next.
  static platform::ScriptHeap& heap = *new platform::ScriptHeap();
  Value result;
  {
    try {
      result = heap.eval(program, context);
      (void)result.toString();
      (void)result.toJson();
    } catch (const std::exception&) {
    }
    try {
      for (auto& def : heap.parseFunctions(program, context)) (void)def.function.call({Value(1), context});
    } catch (const std::exception&) {
    }
    heap.collectGarbage();
  }
  release(result);
  release(context);
  return 0;
}
