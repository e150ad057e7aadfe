/*
 * Keeps callbacks in the order added and calls them newest first. Each entry carries a serial from
 * a counter that only rises, and trigger uses it to check its snapshot against the live pool.
 * Disposing empties the optional pool, which pool() checks on each access.
 */
#include "engine/foundation/Listeners.h"

#include <algorithm>
#include <stdexcept>

namespace tarvine {

Listeners::Listeners() : mPool(std::vector<Entry>()) {}

std::vector<Listeners::Entry>& Listeners::pool() {
  if (!mPool) throw std::logic_error("Listeners used after dispose");
  return *mPool;
}

const std::vector<Listeners::Entry>& Listeners::pool() const {
  if (!mPool) throw std::logic_error("Listeners used after dispose");
  return *mPool;
}

int Listeners::length() const {
  return static_cast<int>(pool().size());
}

void Listeners::add(const Callback& call) {
  auto& list = pool();
  if (std::none_of(list.begin(), list.end(), [&](const Entry& e) { return e.call == call; }))
    list.push_back({call, ++nextSerial_});
}

void Listeners::remove(const Callback& call) {
  auto& list = pool();
  auto it = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.call == call; });
  if (it != list.end()) list.erase(it);
}

void Listeners::trigger(const platform::ValueList& args) {
  const std::vector<Entry> snapshot = pool();  // the walk's list: callbacks may change the pool
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    if (!mPool) return;  // disposed by a callback
    // Looked up afresh on each step, since the previous callback may have added, removed or
    // cleared entries. The search goes by serial because a callback removed and added again
    // compares equal but has a new number.
    auto& list = *mPool;
    auto listed =
        std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.serial == it->serial; });
    if (listed == list.end()) continue;  // removed since the trigger started
    if (!it->call.alive()) {
      list.erase(listed);  // its owner is gone
      continue;
    }
    // Called through the snapshot's copy, so a callback may remove itself while running.
    it->call(args);
  }
}

void Listeners::clear() {
  pool().clear();
}

void Listeners::dispose() {
  clear();
  mPool.reset();
}

}  // namespace tarvine
