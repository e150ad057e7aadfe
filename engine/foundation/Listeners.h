#pragma once
// An ordered list of callback functions (function Values) without duplicates.
// trigger calls them from the most recently added to the oldest, each with
// the trigger's arguments. Every operation after dispose throws std::logic_error.

#include <optional>

#include "platform/core/Value.h"

namespace tarvine {

class Listeners {
 public:
  Listeners();

  int length() const;
  // Appends call unless the very same function is listed (null once at most).
  void add(const platform::Value& call);
  void remove(const platform::Value& call);
  // A listener added during trigger waits for the next trigger.
  void trigger(const platform::ValueList& args = {});
  void clear();
  void dispose();

 private:
  platform::ValueList& pool();
  const platform::ValueList& pool() const;

  std::optional<platform::ValueList> mPool;
};

}  // namespace tarvine
