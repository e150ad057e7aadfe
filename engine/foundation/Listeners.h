#pragma once
// An ordered list of callbacks without duplicates (Callback: a Callable
// bound weakly to its owner, or a function Value). trigger calls them from
// the most recently added to the oldest, each with the trigger's arguments;
// a callback whose owner is gone is dropped instead of called. Every
// operation after dispose throws std::logic_error.

#include <optional>
#include <vector>

#include "engine/foundation/Callback.h"
#include "platform/core/Value.h"

namespace tarvine {

class Listeners {
 public:
  Listeners();

  int length() const;
  // Appends call unless the same callback is listed (null once at most).
  void add(const Callback& call);
  void remove(const Callback& call);
  // A listener added during trigger waits for the next trigger.
  void trigger(const platform::ValueList& args = {});
  void clear();
  void dispose();

 private:
  std::vector<Callback>& pool();
  const std::vector<Callback>& pool() const;

  std::optional<std::vector<Callback>> mPool;
};

}  // namespace tarvine
