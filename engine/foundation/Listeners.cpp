#include "engine/foundation/Listeners.h"

#include <algorithm>
#include <stdexcept>

namespace tarvine {

Listeners::Listeners() : mPool(std::vector<Callback>()) {}

std::vector<Callback>& Listeners::pool() {
  if (!mPool) throw std::logic_error("Listeners used after dispose");
  return *mPool;
}

const std::vector<Callback>& Listeners::pool() const {
  if (!mPool) throw std::logic_error("Listeners used after dispose");
  return *mPool;
}

int Listeners::length() const {
  return static_cast<int>(pool().size());
}

void Listeners::add(const Callback& call) {
  auto& list = pool();
  if (std::find(list.begin(), list.end(), call) == list.end()) list.push_back(call);
}

void Listeners::remove(const Callback& call) {
  auto& list = pool();
  auto it = std::find(list.begin(), list.end(), call);
  if (it != list.end()) list.erase(it);
}

void Listeners::trigger(const platform::ValueList& args) {
  for (size_t i = pool().size(); i-- > 0;) {
    if (!mPool) return;                // disposed by a listener
    if (i >= mPool->size()) continue;  // listeners removed below the walk
    const Callback call = (*mPool)[i];  // a copy: the call may remove its own slot
    if (!call.alive()) {
      mPool->erase(mPool->begin() + static_cast<std::ptrdiff_t>(i));  // its owner is gone
      continue;
    }
    call(args);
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
