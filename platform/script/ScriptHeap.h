#pragma once
// The expression evaluator: an ECMAScript heap (Duktape) that evaluates
// script text against C++ values.
//
// Scope. A program sees only what it is given: the context, the receiver and
// the language's own built-ins. There is no file, process or network access
// in a heap. Names resolve in this order: the context's members, then the
// receiver's members, then the built-ins. Assigning a name that none of them
// has stores it on the context, so evaluations never leave globals behind.
// The receiver is also the program's `this`.
//
// Values. Maps, arrays and host objects reach scripts as live views of the
// C++ value: reads and writes go straight to the map, the array or the
// object's reflected properties and methods, and handing such a value back
// to C++ returns the same reference. Script objects and arrays made by the
// script come back as new maps and arrays. Script functions come back as
// Function values that can be called from C++ and keep the script function
// alive; C++ Function values can be called from scripts.
//
// Re-entrancy. A script may call host code that evaluates scripts again (an
// event handler run from a method the script called, for example).
//
// Bounds. Script text may come from downloaded films, so every call from C++
// into a heap (eval, parseFunctions, calling a script function) is bounded,
// counted from the outermost such call: it stops with a ScriptError
// ("RangeError: script stopped: ...") after about kRunChecks x
// kInstructionsPerCheck bytecode steps or once its thread has run for
// kTimeLimit (the thread's own time: waiting for a core on a busy machine
// does not count; checked every kInstructionsPerCheck steps: slow steps such as
// deep self-calls reach the time bound long before the step bound), and a
// try/catch in the script cannot hold it; what a stopped call made is
// collected before the error reaches C++. It also stops once it has allocated kWorkLimit bytes in all (work
// that few steps can do, such as growing a string in a loop, which copies
// it whole each time); and a heap never holds more than kMemoryLimit bytes. Script
// structures nested deeper than Value::kMaxNesting levels are not handed to
// C++ (a ScriptError, RangeError). Cycles are handed over as cycles, which
// Value prints safely and JSON refuses; the heap tracks them and, once C++
// holds no reference into one, empties its arrays and maps so it is freed
// (ScriptCycles: at a later call into the heap, at collectGarbage() and when
// the heap goes).
//
// Everything runs on the main thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"
#include "platform/script/ScriptError.h"

namespace platform {

// One function definition found by ScriptHeap::parseFunctions.
struct ScriptFunctionDef {
  std::string name;
  std::vector<std::string> params;
  Value function;  // Function value running the definition
};

class ScriptHeap {
 public:
  // Duktape's interrupt interval: bytecode steps between two run-time checks.
  static constexpr uint32_t kInstructionsPerCheck = 16 * 1024;
  // Run-time checks one call may pass (about 10 million steps).
  static constexpr uint32_t kRunChecks = 640;
  // The longest one call may run: a film frame cannot wait longer.
  static constexpr std::chrono::milliseconds kTimeLimit{100};
  // The most bytes one heap may hold.
  static constexpr size_t kMemoryLimit = size_t(64) << 20;
  // The most bytes one call may allocate in all (held or already freed).
  static constexpr size_t kWorkLimit = size_t(1) << 30;

  ScriptHeap();
  ~ScriptHeap();
  ScriptHeap(const ScriptHeap&) = delete;
  ScriptHeap& operator=(const ScriptHeap&) = delete;

  // The heap of the engine's own script text; made on first use, never
  // destroyed. A reset of the process-wide instances puts its time limit
  // back and frees the cycles no longer held.
  static ScriptHeap& shared();

  // Evaluates program (statements and expressions) and returns the value of
  // its last expression statement. context and receiver may be maps, host
  // objects, arrays or null/undefined. Throws ScriptError on any failure.
  Value eval(std::string_view program, const Value& context = Value(), const Value& receiver = Value());

  // Compiles a text of function definitions (`function name(a, b) { ... }`)
  // whose free names resolve against context, and returns the top-level
  // definitions in text order. Stores nothing on the context. Throws
  // ScriptError when the text does not compile or its top level throws.
  std::vector<ScriptFunctionDef> parseFunctions(std::string_view code, const Value& context = Value());

  // Runs a full garbage collection (tests; freeing cycles early).
  void collectGarbage();

  // The run-time bound of this heap's calls (kTimeLimit unless set; tests).
  void setTimeLimit(std::chrono::nanoseconds limit);
  // Bytes the heap holds now.
  size_t heldBytes() const;
  // Cyclic values handed to C++ that are not freed yet.
  size_t trackedCycles() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform
