#pragma once
// An ordered list of callbacks without duplicates (Callback: a Callable
// bound weakly to its owner, or a function Value). trigger calls them from
// the most recently added to the oldest, each with the trigger's arguments;
// a callback whose owner is gone is dropped instead of called. A trigger
// walks the callbacks listed when it starts: one removed meanwhile is not
// called, one added (or removed and added again) meanwhile waits for the
// next trigger. Every operation after dispose throws std::logic_error.

#include <cstdint>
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
  void trigger(const platform::ValueList& args = {});
  void clear();
  void dispose();

 private:
  // One listed callback: the serial tells one added again from the one a
  // trigger in progress started with.
  struct Entry {
    Callback call;
    uint64_t serial = 0;
  };
  std::vector<Entry>& pool();
  const std::vector<Entry>& pool() const;

  std::optional<std::vector<Entry>> mPool;
  uint64_t nextSerial_ = 0;
};

}  // namespace tarvine
