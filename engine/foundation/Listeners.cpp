#include "engine/foundation/Listeners.h"

#include <stdexcept>

namespace tarvine {

namespace {

bool same(const platform::Value& a, const platform::Value& b) {
  return a.strictEquals(b) || (a.isNullish() && b.isNullish());
}

}  // namespace

Listeners::Listeners() : mPool(platform::ValueList()) {}

platform::ValueList& Listeners::pool() {
  if (!mPool) throw std::logic_error("Listeners used after dispose");
  return *mPool;
}

const platform::ValueList& Listeners::pool() const {
  if (!mPool) throw std::logic_error("Listeners used after dispose");
  return *mPool;
}

int Listeners::length() const {
  return static_cast<int>(pool().size());
}

void Listeners::add(const platform::Value& call) {
  auto& list = pool();
  for (const auto& f : list) {
    if (same(f, call)) return;
  }
  list.push_back(call);
}

void Listeners::remove(const platform::Value& call) {
  auto& list = pool();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (same(*it, call)) {
      list.erase(it);
      return;
    }
  }
}

void Listeners::trigger(const platform::ValueList& args) {
  for (size_t i = pool().size(); i-- > 0;) {
    if (!mPool) return;                // disposed by a listener
    if (i >= mPool->size()) continue;  // listeners removed below the walk
    const platform::Value f = (*mPool)[i];
    if (!f.isNullish()) f.call(args);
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
