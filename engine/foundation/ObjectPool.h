#pragma once
// Lends reusable instances of one class, first in first out: borrowObject
// gives the instance returned longest ago, or a new one when none waits.
// Returned instances are neither reset nor checked; resetting is the
// borrower's business. getPool<T>() is the one pool of class T, made on first use
// and emptied when the process-wide instances are reset.
//
// The waiting instances sit in a ring that only grows, so lending and taking
// back allocate nothing once the pool has held as many as are in use.

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/ProcessWide.h"

namespace tarvine {

template <class T>
class ObjectPool {
 public:
  static ObjectPool& getPool() {
    static ObjectPool pool;
    static const bool registered = platform::ProcessWide::registerReset(
        std::string("ObjectPool<") + typeid(T).name() + ">", [] { pool = ObjectPool(); });
    (void)registered;
    return pool;
  }

  ObjectPool() = default;

  std::shared_ptr<T> borrowObject() {
    if (count_ == 0) return std::make_shared<T>();
    std::shared_ptr<T> first = std::move(ring_[head_]);
    head_ = (head_ + 1) % ring_.size();
    --count_;
    return first;
  }

  void returnObject(std::shared_ptr<T> value) {
    if (count_ == ring_.size()) grow();
    ring_[(head_ + count_) % ring_.size()] = std::move(value);
    ++count_;
  }

  size_t size() const { return count_; }

 private:
  void grow() {
    std::vector<std::shared_ptr<T>> wider(ring_.empty() ? 8 : ring_.size() * 2);
    for (size_t i = 0; i < count_; ++i) wider[i] = std::move(ring_[(head_ + i) % ring_.size()]);
    ring_.swap(wider);
    head_ = 0;
  }

  std::vector<std::shared_ptr<T>> ring_;
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace tarvine
