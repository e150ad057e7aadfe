#include "platform/script/ScriptHeap.h"

#include <duktape.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Object.h"
#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"
#include "platform/script/ScriptCycles.h"
#include "platform/script/ScriptSource.h"

// How C++ and the Duktape heap meet.
//
// Duktape reports errors with longjmp, which must never cross a C++ frame that
// holds objects with destructors. So:
// - C++ code calls only Duktape operations that cannot throw (pushes, type
//   tests, plain reads of objects made here) and runs everything else through
//   protected calls (duk_pcall, duk_safe_call with small C-style trampolines);
// - every C function handed to Duktape is split into an implementation that
//   catches all C++ exceptions and returns a code, and a thin entry point that
//   throws the prepared script error only after the implementation returned.
//
// Maps, arrays and host objects are handed to scripts as Proxy objects whose
// target carries a hidden pointer to a Box holding the C++ value; hidden
// symbols bypass proxy traps, so the box can always be read back, and the
// target's finalizer frees the box.

namespace platform {

namespace {
// The time the calling thread has run. A call's time bound is counted on it,
// so a busy machine that keeps the thread waiting does not stop an ordinary
// call, while a runaway one still stops.
std::chrono::nanoseconds threadTime() noexcept {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}
}  // namespace

struct ScriptHeap::State {
  duk_context* ctx = nullptr;
  std::weak_ptr<State> self;
  uint32_t nextFunctionKey = 1;
  // Script functions handed to C++: FunctionData -> key in the stash's table.
  std::unordered_map<const FunctionData*, uint32_t> scriptFunctions;

  // Bounds. Duktape asks timedOut() every 256k bytecode instructions; once
  // a call has used its checks every ask answers yes until the outermost
  // call returns, so script try/catch cannot swallow the stop.
  size_t allocated = 0;          // bytes the heap holds now
  bool memoryRefused = false;    // an allocation was refused in this call
  uint32_t checks = 0;           // timeout checks in this call
  bool timedOut = false;         // this call has used its run time
  bool overTime = false;         // ... measured on the thread's clock
  std::chrono::nanoseconds timeLimit = ScriptHeap::kTimeLimit;
  std::chrono::nanoseconds deadline{0};  // of the outermost call, in thread time
  size_t churn = 0;              // bytes allocated in this call, freed or not
  bool overWorked = false;       // this call has allocated its work budget
  int callDepth = 0;             // nested calls into the heap from C++
  ScriptCycles cycles;           // cyclic values handed to C++

  bool outOfTime() {
    if (callDepth == 0) return false;
    if (timedOut) return true;
    if (++checks > ScriptHeap::kRunChecks) {
      timedOut = true;
    } else if (threadTime() >= deadline) {
      timedOut = overTime = true;
    }
    return timedOut;
  }

  ~State() {
    if (ctx) {
      duk_context* c = ctx;
      ctx = nullptr;
      duk_destroy_heap(c);
    }
  }
};

}  // namespace platform

// Duktape's execution-timeout hook (DUK_USE_EXEC_TIMEOUT_CHECK in the
// configuration this library is built with); udata is the heap's State.
extern "C" duk_bool_t animora_script_timed_out(void* udata) {
  return udata && static_cast<platform::ScriptHeap::State*>(udata)->outOfTime() ? 1 : 0;
}

namespace platform {

namespace {

static_assert(ScriptHeap::kInstructionsPerCheck == ANIMORA_SCRIPT_CHECK_INTERVAL,
              "the interrupt interval Duktape is built with");

using State = ScriptHeap::State;

// ------------------------------------------------------------ capped allocator
// Every block carries its size in front, so the heap's total is known; a
// request that would take the total past kMemoryLimit is refused (Duktape
// then collects garbage and retries, and throws "alloc failed" if it still
// cannot have it).

constexpr size_t kBlockHeader = alignof(std::max_align_t);
constexpr size_t kLargeBlock = 4096;

size_t& blockSize(void* base) { return *static_cast<size_t*>(base); }

// Memory held is capped by kMemoryLimit; memory allocated over a call by
// kWorkLimit, which bounds the copying of work the step count does not see
// (a string grown in a loop is copied whole at every step). Past that budget
// a call ends at Duktape's next run-time check, and large blocks are refused
// meanwhile; small ones stay allowed so the error itself can be made.
bool mayTake(State& s, size_t more) {
  if (s.callDepth > 0) {
    s.churn += more;
    if (s.churn > ScriptHeap::kWorkLimit) {
      s.overWorked = s.timedOut = true;
      if (more >= kLargeBlock) return false;
    }
  }
  if (more <= ScriptHeap::kMemoryLimit - s.allocated) return true;
  s.memoryRefused = true;
  return false;
}

void* heapAlloc(void* udata, duk_size_t size) {
  State& s = *static_cast<State*>(udata);
  if (!mayTake(s, size)) return nullptr;
  void* base = std::malloc(size + kBlockHeader);
  if (!base) return nullptr;
  blockSize(base) = size;
  s.allocated += size;
  return static_cast<char*>(base) + kBlockHeader;
}

void heapFree(void* udata, void* ptr) {
  if (!ptr) return;
  State& s = *static_cast<State*>(udata);
  void* base = static_cast<char*>(ptr) - kBlockHeader;
  s.allocated -= blockSize(base);
  std::free(base);
}

void* heapRealloc(void* udata, void* ptr, duk_size_t size) {
  if (!ptr) return heapAlloc(udata, size);
  State& s = *static_cast<State*>(udata);
  void* base = static_cast<char*>(ptr) - kBlockHeader;
  const size_t old = blockSize(base);
  if (size > old && !mayTake(s, size - old)) return nullptr;
  void* moved = std::realloc(base, size + kBlockHeader);
  if (!moved) return nullptr;
  blockSize(moved) = size;
  s.allocated = s.allocated - old + size;
  return static_cast<char*>(moved) + kBlockHeader;
}

// Frees the cyclic values C++ let go of: the heap's own garbage first (its
// views hold C++ values), then the cycles, then what they held of the heap.
void collectCycles(State& s) {
  duk_gc(s.ctx, 0);
  if (s.cycles.collect() > 0) duk_gc(s.ctx, 0);
}

// Marks a call from C++ into the heap; the outermost one starts the bounds afresh.
struct CallScope {
  State& s;
  explicit CallScope(State& state) : s(state) {
    if (s.callDepth++ == 0) {
      if (s.cycles.due()) collectCycles(s);
      s.checks = 0;
      s.deadline = threadTime() + s.timeLimit;
      s.timedOut = false;
      s.overTime = false;
      s.memoryRefused = false;
      s.churn = 0;
      s.overWorked = false;
    }
  }
  // A call a bound stopped leaves what it made unreachable, cycles included
  // (scopes and closures): collect it now rather than at some later call.
  ~CallScope() {
    if (--s.callDepth == 0 && (s.timedOut || s.overWorked || s.memoryRefused) && s.ctx) duk_gc(s.ctx, 0);
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;
};

#define ANIMORA_BOX_KEY DUK_HIDDEN_SYMBOL("box")
constexpr const char* kFunctionTableKey = "functions";
constexpr const char* kHandlerKey = "handler";
constexpr const char* kEvalWrapperKey = "evalWrapper";

// Names the wrapper functions use for themselves; scopes never claim them.
constexpr std::string_view kReservedPrefix = "__scope_";

constexpr duk_ret_t kThrow = -100;     // the error to throw is on the stack top
constexpr duk_ret_t kFallback = -101;  // let the proxy target answer

enum class BoxKind { Map, Array, Host, Opaque, Scope, Native };

struct Box {
  BoxKind kind;
  Value value;     // the C++ value; for scopes the context
  Value receiver;  // scopes only
};

State& stateOf(duk_context* ctx) {
  duk_memory_functions funcs;
  duk_get_memory_functions(ctx, &funcs);
  return *static_cast<State*>(funcs.udata);
}

struct StackGuard {
  duk_context* ctx;
  duk_idx_t top;
  explicit StackGuard(duk_context* c) : ctx(c), top(duk_get_top(c)) {}
  ~StackGuard() { duk_set_top(ctx, top); }
};

// ------------------------------------------------------------ protected ops
// A safe call runs in the caller's frame: its arguments are the topmost values.

duk_ret_t tGetProp(duk_context* ctx, void*) {  // [... obj key] -> [... obj value]
  duk_get_prop(ctx, -2);
  return 1;
}

duk_ret_t tOwnKeys(duk_context* ctx, void*) {  // [... obj] -> [... obj keys]
  duk_idx_t obj = duk_get_top_index(ctx);
  duk_idx_t arr = duk_push_array(ctx);
  duk_uarridx_t i = 0;
  duk_enum(ctx, obj, DUK_ENUM_OWN_PROPERTIES_ONLY);
  while (duk_next(ctx, -1, 0)) duk_put_prop_index(ctx, arr, i++);
  duk_pop(ctx);
  return 1;
}

// Pushes obj[key], or undefined when reading it throws.
void safeGet(duk_context* ctx, duk_idx_t obj) {  // [... key] -> [... value]
  obj = duk_normalize_index(ctx, obj);
  duk_dup(ctx, obj);
  duk_swap_top(ctx, -2);
  if (duk_safe_call(ctx, tGetProp, nullptr, 2, 1) != DUK_EXEC_SUCCESS) {
    duk_pop(ctx);
    duk_push_undefined(ctx);
  }
}

std::string errorText(duk_context* ctx, duk_idx_t idx) {
  duk_dup(ctx, idx);
  std::string text = duk_safe_to_string(ctx, -1);
  duk_pop(ctx);
  return text;
}

// The error of a failed call at idx, with a clear text when a bound stopped it.
ScriptError callFailure(State& s, duk_idx_t idx) {
  if (s.overWorked)
    return ScriptError("RangeError: script stopped: it did more work than a call may (" +
                       std::to_string(ScriptHeap::kWorkLimit >> 20) + " MiB allocated)");
  if (s.overTime)
    return ScriptError("RangeError: script stopped: it ran longer than a call may (" +
                       Value::numberToString(std::chrono::duration<double, std::milli>(s.timeLimit).count()) +
                       " ms)");
  if (s.timedOut)
    return ScriptError("RangeError: script stopped: it ran longer than a call may (" +
                       std::to_string(ScriptHeap::kRunChecks * ScriptHeap::kInstructionsPerCheck / 1000000) +
                       " million steps)");
  std::string text = errorText(s.ctx, idx);
  if (s.memoryRefused && text.find("alloc failed") != std::string::npos)
    return ScriptError("RangeError: script stopped: it needed more memory than a heap may hold (" +
                       std::to_string(ScriptHeap::kMemoryLimit >> 20) + " MiB)");
  return ScriptError(text);
}

std::string stringAt(duk_context* ctx, duk_idx_t idx) {
  duk_size_t n = 0;
  const char* p = duk_get_lstring(ctx, idx, &n);
  return p ? std::string(p, n) : std::string();
}

// A property key as text; false for symbols.
bool readKey(duk_context* ctx, duk_idx_t idx, std::string& out) {
  if (duk_is_symbol(ctx, idx)) return false;
  if (duk_is_string(ctx, idx)) {
    out = stringAt(ctx, idx);
    return true;
  }
  if (duk_is_number(ctx, idx)) {
    out = Value::numberToString(duk_get_number(ctx, idx));
    return true;
  }
  out = errorText(ctx, idx);
  return true;
}

Box* readBox(duk_context* ctx, duk_idx_t idx) {
  if (!duk_is_object(ctx, idx)) return nullptr;
  duk_get_prop_string(ctx, idx, ANIMORA_BOX_KEY);
  Box* box = static_cast<Box*>(duk_get_pointer(ctx, -1));
  duk_pop(ctx);
  return box;
}

void pushError(duk_context* ctx, const std::string& text) {
  static const struct {
    const char* prefix;
    duk_errcode_t code;
  } kinds[] = {{"TypeError: ", DUK_ERR_TYPE_ERROR},       {"RangeError: ", DUK_ERR_RANGE_ERROR},
               {"ReferenceError: ", DUK_ERR_REFERENCE_ERROR}, {"SyntaxError: ", DUK_ERR_SYNTAX_ERROR},
               {"EvalError: ", DUK_ERR_EVAL_ERROR},       {"URIError: ", DUK_ERR_URI_ERROR},
               {"Error: ", DUK_ERR_ERROR}};
  for (const auto& k : kinds) {
    size_t n = std::strlen(k.prefix);
    if (text.compare(0, n, k.prefix) == 0) {
      duk_push_error_object(ctx, k.code, "%s", text.c_str() + n);
      return;
    }
  }
  duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", text.c_str());
}

// ------------------------------------------------------------ members of C++ values

bool parseIndex(std::string_view key, size_t& out) {
  if (key.empty() || key.size() > 15) return false;
  size_t v = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<size_t>(c - '0');
  }
  if (key.size() > 1 && key[0] == '0') return false;
  out = v;
  return true;
}

bool hasMember(const Value& v, const std::string& key) {
  switch (v.kind()) {
    case Value::Kind::Map: return v.members()->has(key);
    case Value::Kind::Array: {
      size_t i;
      return key == "length" || (parseIndex(key, i) && i < v.list()->size());
    }
    case Value::Kind::Host: return v.host()->hasProperty(key) || v.host()->hasMethod(key);
    default: return false;
  }
}

Value getMember(const Value& v, const std::string& key) {
  if (v.isHost() && !v.host()->hasProperty(key) && v.host()->hasMethod(key)) {
    const ObjectRef& self = v.host();
    return Value::function([self, key](const ValueList& args) { return self->callMethod(key, args); }, key);
  }
  return v.get(key);
}

void setMember(Value& v, const std::string& key, const Value& value) {
  if (v.isHost() && !v.host()->hasProperty(key))
    throw std::runtime_error("ReferenceError: Cannot create property " + key + " on " + v.host()->className());
  v.set(key, value);
}

std::vector<std::string> memberNames(const Value& v) {
  if (v.isHost()) return v.host()->classInfo().propertyNames();
  return v.keys();
}

// ------------------------------------------------------------ conversion

void pushValue(State& s, const Value& v);
Value toValue(State& s, duk_idx_t idx);

duk_ret_t finalizeBox(duk_context* ctx) {
  Box* box = readBox(ctx, 0);
  if (box) {
    duk_push_pointer(ctx, nullptr);
    duk_put_prop_string(ctx, 0, ANIMORA_BOX_KEY);
    try {
      delete box;
    } catch (...) {
    }
  }
  return 0;
}

// Leaves [... object] where object carries a box owning `box`.
void attachBox(duk_context* ctx, Box* box) {
  duk_push_pointer(ctx, box);
  duk_put_prop_string(ctx, -2, ANIMORA_BOX_KEY);
  duk_push_c_function(ctx, finalizeBox, 2);
  duk_set_finalizer(ctx, -2);
}

void pushProxy(State& s, Box* box) {
  duk_context* ctx = s.ctx;
  if (box->kind == BoxKind::Array) duk_push_array(ctx);
  else duk_push_object(ctx);
  attachBox(ctx, box);
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kHandlerKey);
  duk_remove(ctx, -2);
  duk_push_proxy(ctx, 0);
}

duk_ret_t callNativeImpl(duk_context* ctx) noexcept {
  try {
    State& s = stateOf(ctx);
    duk_push_current_function(ctx);
    Box* box = readBox(ctx, -1);
    Value fn = box ? box->value : Value();
    duk_pop(ctx);
    duk_idx_t n = duk_get_top(ctx);
    ValueList args;
    args.reserve(static_cast<size_t>(n));
    for (duk_idx_t i = 0; i < n; ++i) args.push_back(toValue(s, i));
    Value result = fn.call(args);
    pushValue(s, result);
    return 1;
  } catch (const std::exception& e) {
    pushError(ctx, e.what());
  } catch (...) {
    pushError(ctx, "Error: unknown failure in host function");
  }
  return kThrow;
}

duk_ret_t callNative(duk_context* ctx) {
  duk_ret_t rc = callNativeImpl(ctx);
  if (rc == kThrow) return duk_throw(ctx);
  return rc;
}

void pushValue(State& s, const Value& v) {
  duk_context* ctx = s.ctx;
  if (!duk_check_stack(ctx, 8)) throw std::runtime_error("RangeError: script stack exhausted");
  switch (v.kind()) {
    case Value::Kind::Undefined: duk_push_undefined(ctx); return;
    case Value::Kind::Null: duk_push_null(ctx); return;
    case Value::Kind::Boolean: duk_push_boolean(ctx, v.truthy()); return;
    case Value::Kind::Number:
    case Value::Kind::Int:
    case Value::Kind::Uint: duk_push_number(ctx, v.toNumber()); return;
    case Value::Kind::String: duk_push_lstring(ctx, v.str().data(), v.str().size()); return;
    case Value::Kind::Array: pushProxy(s, new Box{BoxKind::Array, v, Value()}); return;
    case Value::Kind::Map: pushProxy(s, new Box{BoxKind::Map, v, Value()}); return;
    case Value::Kind::Host: pushProxy(s, new Box{BoxKind::Host, v, Value()}); return;
    case Value::Kind::Bytes:
      duk_push_object(ctx);
      attachBox(ctx, new Box{BoxKind::Opaque, v, Value()});
      return;
    case Value::Kind::Function: {
      auto it = s.scriptFunctions.find(v.functionData());
      if (it != s.scriptFunctions.end()) {
        duk_push_global_stash(ctx);
        duk_get_prop_string(ctx, -1, kFunctionTableKey);
        duk_get_prop_index(ctx, -1, it->second);
        duk_remove(ctx, -2);
        duk_remove(ctx, -2);
        return;
      }
      duk_push_c_function(ctx, callNative, DUK_VARARGS);
      attachBox(ctx, new Box{BoxKind::Native, v, Value()});
      return;
    }
  }
  duk_push_undefined(ctx);
}

Value callScriptFunction(State& s, uint32_t key, const ValueList& args);

// A script function kept alive for C++ for as long as its Function value lives.
struct ScriptFunctionRef {
  std::weak_ptr<State> state;
  uint32_t key = 0;
  const FunctionData* data = nullptr;
  ~ScriptFunctionRef() {
    auto s = state.lock();
    if (!s || !s->ctx) return;
    s->scriptFunctions.erase(data);
    duk_context* ctx = s->ctx;
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, kFunctionTableKey);
    duk_del_prop_index(ctx, -1, key);
    duk_pop_2(ctx);
  }
};

Value wrapScriptFunction(State& s, duk_idx_t idx, const std::string& name) {
  duk_context* ctx = s.ctx;
  idx = duk_normalize_index(ctx, idx);
  uint32_t key = s.nextFunctionKey++;
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kFunctionTableKey);
  duk_dup(ctx, idx);
  duk_put_prop_index(ctx, -2, key);
  duk_pop_2(ctx);
  auto ref = std::make_shared<ScriptFunctionRef>();
  ref->state = s.self;
  ref->key = key;
  Value fn = Value::function(
      [ref](const ValueList& args) -> Value {
        auto st = ref->state.lock();
        if (!st || !st->ctx) throw ScriptError("Error: the script heap of this function is gone");
        return callScriptFunction(*st, ref->key, args);
      },
      name);
  ref->data = fn.functionData();
  s.scriptFunctions[ref->data] = key;
  return fn;
}

// Script values to C++. An object reached twice, cycles included, becomes
// one shared C++ value (Value::toString prints cycles safely, JSON refuses
// them). Nesting deeper than Value::kMaxNesting is refused, so converting
// never exhausts the stack.
class ToValue {
 public:
  explicit ToValue(State& s) : s_(s) {}

  Value convert(duk_idx_t idx) {
    duk_context* ctx = s_.ctx;
    idx = duk_normalize_index(ctx, idx);
    switch (duk_get_type(ctx, idx)) {
      case DUK_TYPE_NULL: return Value(nullptr);
      case DUK_TYPE_BOOLEAN: return Value(static_cast<bool>(duk_get_boolean(ctx, idx)));
      case DUK_TYPE_NUMBER: return Value(duk_get_number(ctx, idx));
      case DUK_TYPE_STRING: return Value(stringAt(ctx, idx));
      case DUK_TYPE_LIGHTFUNC: return wrapScriptFunction(s_, idx, {});
      case DUK_TYPE_OBJECT: break;
      default: return Value();
    }
    if (Box* box = readBox(ctx, idx)) return box->value;
    if (duk_is_function(ctx, idx)) return wrapScriptFunction(s_, idx, {});
    void* ptr = duk_get_heapptr(ctx, idx);
    auto found = seen_.find(ptr);
    if (found != seen_.end()) {
      if (path_.count(ptr)) cyclic_ = true;  // met again inside itself
      return found->second;
    }
    if (depth_ >= Value::kMaxNesting)
      throw ScriptError("RangeError: cannot hand the host a value nested deeper than " +
                        std::to_string(Value::kMaxNesting) + " levels");
    if (!duk_check_stack(ctx, 8)) return Value();
    ++depth_;
    path_.insert(ptr);
    Value out = duk_is_array(ctx, idx) ? array(idx, ptr) : object(idx, ptr);
    path_.erase(ptr);
    --depth_;
    return out;
  }

  // Whether the converted value holds a cycle.
  bool cyclic() const { return cyclic_; }

 private:
  Value array(duk_idx_t idx, void* ptr) {
    duk_context* ctx = s_.ctx;
    Value out = Value::array();
    seen_[ptr] = out;
    duk_size_t n = duk_get_length(ctx, idx);
    for (duk_size_t i = 0; i < n; ++i) {
      duk_push_uint(ctx, static_cast<duk_uint_t>(i));
      safeGet(ctx, idx);
      out.push(convert(-1));
      duk_pop(ctx);
    }
    return out;
  }

  Value object(duk_idx_t idx, void* ptr) {
    duk_context* ctx = s_.ctx;
    Value out = Value::map();
    seen_[ptr] = out;
    duk_dup(ctx, idx);
    if (duk_safe_call(ctx, tOwnKeys, nullptr, 1, 1) != DUK_EXEC_SUCCESS) {
      duk_pop(ctx);
      return out;
    }
    duk_idx_t keys = duk_get_top_index(ctx);
    duk_size_t n = duk_get_length(ctx, keys);
    for (duk_size_t i = 0; i < n; ++i) {
      duk_get_prop_index(ctx, keys, static_cast<duk_uarridx_t>(i));
      std::string key = stringAt(ctx, -1);
      safeGet(ctx, idx);
      out.set(key, convert(-1));
      duk_pop(ctx);
    }
    duk_pop(ctx);
    return out;
  }

  State& s_;
  std::unordered_map<void*, Value> seen_;
  std::unordered_set<void*> path_;  // objects being converted, outermost first
  bool cyclic_ = false;
  size_t depth_ = 0;
};

// A cyclic value goes to the heap's collector, which empties it once C++
// lets go of it.
Value toValue(State& s, duk_idx_t idx) {
  ToValue convert(s);
  Value out = convert.convert(idx);
  if (convert.cyclic()) s.cycles.track(out);
  return out;
}

Value callScriptFunction(State& s, uint32_t key, const ValueList& args) {
  duk_context* ctx = s.ctx;
  CallScope call(s);
  StackGuard guard(ctx);
  if (!duk_check_stack(ctx, static_cast<duk_idx_t>(args.size()) + 8))
    throw ScriptError("RangeError: script stack exhausted");
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kFunctionTableKey);
  duk_get_prop_index(ctx, -1, key);
  duk_push_undefined(ctx);
  for (const Value& a : args) pushValue(s, a);
  if (duk_pcall_method(ctx, static_cast<duk_idx_t>(args.size())) != DUK_EXEC_SUCCESS) throw callFailure(s, -1);
  return toValue(s, -1);
}

// ------------------------------------------------------------ proxy traps
// Arguments: get(target, key, receiver), set(target, key, value, receiver),
// has(target, key), deleteProperty(target, key), ownKeys(target).

bool isReserved(const std::string& key) { return key.compare(0, kReservedPrefix.size(), kReservedPrefix) == 0; }

bool globalHas(duk_context* ctx, const std::string& key) {
  duk_push_global_object(ctx);
  bool has = duk_has_prop_lstring(ctx, -1, key.data(), key.size());
  duk_pop(ctx);
  return has;
}

bool scopeHas(duk_context* ctx, const Box& box, const std::string& key) {
  if (isReserved(key)) return false;
  if (hasMember(box.value, key) || hasMember(box.receiver, key)) return true;
  // Every other name that is not a built-in belongs to the scope, so that
  // assignments to new names land on the context instead of the global object.
  return !globalHas(ctx, key);
}

template <duk_ret_t (*Impl)(duk_context*, State&, Box&)>
duk_ret_t runTrap(duk_context* ctx) noexcept {
  try {
    Box* box = readBox(ctx, 0);
    if (!box) return kFallback;
    return Impl(ctx, stateOf(ctx), *box);
  } catch (const std::exception& e) {
    pushError(ctx, e.what());
  } catch (...) {
    pushError(ctx, "Error: unknown failure in host object");
  }
  return kThrow;
}

duk_ret_t getImpl(duk_context* ctx, State& s, Box& box) {
  std::string key;
  if (!readKey(ctx, 1, key)) return kFallback;
  if (box.kind == BoxKind::Scope) {
    if (hasMember(box.value, key)) pushValue(s, getMember(box.value, key));
    else if (hasMember(box.receiver, key)) pushValue(s, getMember(box.receiver, key));
    else duk_push_undefined(ctx);
    return 1;
  }
  if (!hasMember(box.value, key)) return kFallback;
  Value v = getMember(box.value, key);
  pushValue(s, v);
  return 1;
}

duk_ret_t setImpl(duk_context* ctx, State& s, Box& box) {
  std::string key;
  if (readKey(ctx, 1, key)) {
    Value value = toValue(s, 2);
    if (box.kind == BoxKind::Scope) {
      if (!hasMember(box.value, key) && hasMember(box.receiver, key)) setMember(box.receiver, key, value);
      else setMember(box.value, key, value);
    } else {
      setMember(box.value, key, value);
    }
    // Written into a C++ container, an array or map may close a cycle
    // (`a[0] = a` on a host array): the collector watches it.
    if (value.isArray() || value.isMap()) s.cycles.track(value);
  }
  duk_push_true(ctx);
  return 1;
}

duk_ret_t hasImpl(duk_context* ctx, State&, Box& box) {
  std::string key;
  bool has = false;
  if (readKey(ctx, 1, key)) has = box.kind == BoxKind::Scope ? scopeHas(ctx, box, key) : hasMember(box.value, key);
  duk_push_boolean(ctx, has);
  return 1;
}

duk_ret_t deleteImpl(duk_context* ctx, State&, Box& box) {
  std::string key;
  bool done = false;
  if (readKey(ctx, 1, key) && !box.value.isHost()) done = box.value.remove(key);
  duk_push_boolean(ctx, done);
  return 1;
}

duk_ret_t ownKeysImpl(duk_context* ctx, State&, Box& box) {
  std::vector<std::string> names = memberNames(box.value);
  // Enumeration checks each key against the target, so the target gets a
  // placeholder for every key; reads still come from the C++ value.
  for (const std::string& k : names) {
    if (box.kind == BoxKind::Array) break;
    duk_push_undefined(ctx);
    duk_put_prop_lstring(ctx, 0, k.data(), k.size());
  }
  duk_idx_t arr = duk_push_array(ctx);
  duk_uarridx_t i = 0;
  for (const std::string& k : names) {
    duk_push_lstring(ctx, k.data(), k.size());
    duk_put_prop_index(ctx, arr, i++);
  }
  return 1;
}

template <duk_ret_t (*Impl)(duk_context*, State&, Box&)>
duk_ret_t trap(duk_context* ctx) {
  duk_ret_t rc = runTrap<Impl>(ctx);
  if (rc == kThrow) return duk_throw(ctx);
  if (rc == kFallback) {
    if (Impl == &getImpl) {
      duk_dup(ctx, 1);
      duk_get_prop(ctx, 0);
      return 1;
    }
    duk_push_false(ctx);
    return 1;
  }
  return rc;
}

// ------------------------------------------------------------ heap set-up

const char* const kEvalWrapperSource =
    "(function (__scope_program, __scope_names) {\n"
    "  with (__scope_names) {\n"
    "    return (function () { return eval(arguments[0]); }).call(this, __scope_program);\n"
    "  }\n"
    "})";

// The built-ins are frozen, so that nothing one scope runs changes what
// another scope sees in the same heap.
const char* const kFreezeBuiltIns =
    "(function (g) {\n"
    "  var seen = [];\n"
    "  function freeze(o) {\n"
    "    if (o === null || (typeof o !== 'object' && typeof o !== 'function') || seen.indexOf(o) >= 0) return;\n"
    "    seen.push(o);\n"
    "    Object.getOwnPropertyNames(o).forEach(function (k) {\n"
    "      var d = Object.getOwnPropertyDescriptor(o, k);\n"
    "      if (d && 'value' in d) freeze(d.value);\n"
    "    });\n"
    "    freeze(Object.getPrototypeOf(o));\n"
    "    Object.freeze(o);\n"
    "  }\n"
    "  freeze(g);\n"
    "})(this)";

duk_ret_t setUpHeap(duk_context* ctx, void*) {
  duk_push_global_object(ctx);
  duk_del_prop_string(ctx, -1, "Duktape");
  duk_pop(ctx);
  duk_eval_string_noresult(ctx, kFreezeBuiltIns);

  duk_push_global_stash(ctx);
  duk_push_object(ctx);
  duk_put_prop_string(ctx, -2, kFunctionTableKey);

  duk_push_object(ctx);
  duk_push_c_function(ctx, trap<getImpl>, 3);
  duk_put_prop_string(ctx, -2, "get");
  duk_push_c_function(ctx, trap<setImpl>, 4);
  duk_put_prop_string(ctx, -2, "set");
  duk_push_c_function(ctx, trap<hasImpl>, 2);
  duk_put_prop_string(ctx, -2, "has");
  duk_push_c_function(ctx, trap<deleteImpl>, 2);
  duk_put_prop_string(ctx, -2, "deleteProperty");
  duk_push_c_function(ctx, trap<ownKeysImpl>, 1);
  duk_put_prop_string(ctx, -2, "ownKeys");
  duk_put_prop_string(ctx, -2, kHandlerKey);

  duk_eval_string(ctx, kEvalWrapperSource);
  duk_put_prop_string(ctx, -2, kEvalWrapperKey);
  duk_pop(ctx);
  return 0;
}

void fatalHandler(void*, const char* msg) {
  trace(std::string("script heap: fatal error: ") + (msg ? msg : "(no message)"));
  std::abort();
}

void pushScope(State& s, const Value& context, const Value& receiver) {
  Value scope = context.isMap() || context.isHost() || context.isArray() ? context : Value::map();
  pushProxy(s, new Box{BoxKind::Scope, scope, receiver});
}

}  // namespace

ScriptHeap::ScriptHeap() : state_(std::make_shared<State>()) {
  state_->self = state_;
  state_->ctx = duk_create_heap(heapAlloc, heapRealloc, heapFree, state_.get(), fatalHandler);
  if (!state_->ctx) throw std::runtime_error("cannot create a script heap");
  if (duk_safe_call(state_->ctx, setUpHeap, nullptr, 0, 1) != DUK_EXEC_SUCCESS) {
    std::string text = errorText(state_->ctx, -1);
    throw std::runtime_error("cannot set up a script heap: " + text);
  }
  duk_pop(state_->ctx);
}

ScriptHeap::~ScriptHeap() = default;

ScriptHeap& ScriptHeap::shared() {
  static ScriptHeap* heap = new ScriptHeap();  // lives as long as the process
  // Evaluations leave no globals behind, so what a reset must undo is a
  // changed time limit and the cycles nobody holds any more.
  static const bool registered = ProcessWide::registerReset("ScriptHeap::shared", [] {
    heap->setTimeLimit(kTimeLimit);
    heap->collectGarbage();
  });
  (void)registered;
  return *heap;
}

Value ScriptHeap::eval(std::string_view program, const Value& context, const Value& receiver) {
  State& s = *state_;
  duk_context* ctx = s.ctx;
  CallScope call(s);
  StackGuard guard(ctx);
  if (!duk_check_stack(ctx, 16)) throw ScriptError("RangeError: script stack exhausted");
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, kEvalWrapperKey);
  pushValue(s, receiver.isNullish() ? Value() : receiver);
  duk_push_lstring(ctx, program.data(), program.size());
  pushScope(s, context, receiver);
  if (duk_pcall_method(ctx, 2) != DUK_EXEC_SUCCESS) throw callFailure(s, -1);
  return toValue(s, -1);
}

std::vector<ScriptFunctionDef> ScriptHeap::parseFunctions(std::string_view code, const Value& context) {
  State& s = *state_;
  duk_context* ctx = s.ctx;
  CallScope call(s);
  StackGuard guard(ctx);
  if (!duk_check_stack(ctx, 16)) throw ScriptError("RangeError: script stack exhausted");

  // The text must stand as a program on its own before it is wrapped, so it
  // cannot reach outside the wrapper.
  if (duk_pcompile_lstring(ctx, 0, code.data(), code.size()) != DUK_EXEC_SUCCESS) throw callFailure(s, -1);
  duk_pop(ctx);

  std::vector<ScriptSource::Declaration> decls = ScriptSource::functionDeclarations(code);
  std::string source = "(function (__scope_names) { with (__scope_names) { return (function () {\n";
  source.append(code);
  source += "\n;return [";
  for (size_t i = 0; i < decls.size(); ++i) {
    if (i) source += ',';
    source += decls[i].name;
  }
  source += "]; })(); } })";
  if (duk_peval_lstring(ctx, source.data(), source.size()) != DUK_EXEC_SUCCESS) throw callFailure(s, -1);
  pushScope(s, context, Value());
  if (duk_pcall(ctx, 1) != DUK_EXEC_SUCCESS) throw callFailure(s, -1);

  std::vector<ScriptFunctionDef> out;
  duk_idx_t arr = duk_get_top_index(ctx);
  for (size_t i = 0; i < decls.size(); ++i) {
    duk_get_prop_index(ctx, arr, static_cast<duk_uarridx_t>(i));
    if (duk_is_function(ctx, -1))
      out.push_back(ScriptFunctionDef{decls[i].name, decls[i].params, wrapScriptFunction(s, -1, decls[i].name)});
    duk_pop(ctx);
  }
  return out;
}

void ScriptHeap::setTimeLimit(std::chrono::nanoseconds limit) { state_->timeLimit = limit; }

size_t ScriptHeap::heldBytes() const { return state_->allocated; }

size_t ScriptHeap::trackedCycles() const { return state_->cycles.tracked(); }

void ScriptHeap::collectGarbage() {
  collectCycles(*state_);
  duk_gc(state_->ctx, 0);
  duk_gc(state_->ctx, 0);
}

}  // namespace platform
