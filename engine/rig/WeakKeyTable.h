#pragma once
// A small table keyed by objects without keeping them alive: an entry whose
// key object is gone counts as absent and is dropped when met. Keys are
// compared by identity and must be owned by a shared_ptr when the entry is
// made. Entries keep the order in which they were first made; changing or
// reading them allocates nothing once the table has grown to its size.

#include <memory>
#include <vector>

#include "platform/core/Object.h"

namespace tarvine {

template <class T>
class WeakKeyTable {
 public:
  struct Entry {
    const void* key;
    std::weak_ptr<const void> owner;
    T value;
  };

  // The value stored under key, or null.
  T* find(const platform::Object* key) {
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].key != key) continue;
      if (entries_[i].owner.expired()) {
        entries_.erase(entries_.begin() + static_cast<long>(i));
        return nullptr;
      }
      return &entries_[i].value;
    }
    return nullptr;
  }
  // The value under key, made from T() when there is none.
  T& put(const platform::Object* key) {
    if (T* v = find(key)) return *v;
    entries_.push_back(Entry{key, std::weak_ptr<const void>(key->weak_from_this()), T()});
    return entries_.back().value;
  }
  void set(const platform::Object* key, const T& value) { put(key) = value; }
  bool remove(const platform::Object* key) {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].key == key) {
        entries_.erase(entries_.begin() + static_cast<long>(i));
        return true;
      }
    return false;
  }
  void clear() { entries_.clear(); }
  // Calls f(value) for every live entry in order (dropping the dead ones).
  template <class F>
  void forEach(F&& f) {
    for (size_t i = 0; i < entries_.size();) {
      if (entries_[i].owner.expired()) {
        entries_.erase(entries_.begin() + static_cast<long>(i));
        continue;
      }
      f(entries_[i].value);
      ++i;
    }
  }
  size_t size() {
    forEach([](T&) {});
    return entries_.size();
  }
  bool empty() { return size() == 0; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace tarvine
