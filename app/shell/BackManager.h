#pragma once
// The back stack (one per process, instance()): the screens and layout roots
// in the order they were opened, last on top. call(data) sends "event.back"
// (not bubbling, carrying data) to the top entry only; what backing out
// means is up to it. Screens push when they start and pop when they clear;
// the pairs must match, since nothing else forgets an entry.

#include <memory>
#include <vector>

#include "platform/core/EventDispatcher.h"

namespace kestrova::app {

class BackManager {
 public:
  static constexpr const char* EVENT_BACK = "event.back";

  static BackManager& instance();
  // Forgets the singleton (tests).
  static void resetInstance();

  // Appends on top (duplicates are not checked).
  void push(std::shared_ptr<platform::EventDispatcher> screen);
  // Removes the top entry; nothing when empty.
  void pop();
  unsigned length() const { return static_cast<unsigned>(mScreenStack.size()); }
  // Sends "event.back" with data to the top entry; nothing when empty.
  void call(const platform::Value& data = platform::Value(nullptr));
  // The top entry, or null.
  std::shared_ptr<platform::EventDispatcher> top() const;

 private:
  std::vector<std::shared_ptr<platform::EventDispatcher>> mScreenStack;
};

}  // namespace kestrova::app
