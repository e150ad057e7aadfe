#pragma once
// Lends reusable instances of one class, first in first out: borrowObject
// gives the instance returned longest ago, or a new one when none waits.
// Returned instances are neither reset nor checked; resetting is the
// borrower's business. getPool<T>() is the one pool of class T, made on first use.

#include <deque>
#include <memory>

namespace tarvine {

template <class T>
class ObjectPool {
 public:
  static ObjectPool& getPool() {
    static ObjectPool pool;
    return pool;
  }

  ObjectPool() = default;

  std::shared_ptr<T> borrowObject() {
    if (_list.empty()) return std::make_shared<T>();
    std::shared_ptr<T> first = std::move(_list.front());
    _list.pop_front();
    return first;
  }

  void returnObject(std::shared_ptr<T> value) { _list.push_back(std::move(value)); }

  size_t size() const { return _list.size(); }

 private:
  std::deque<std::shared_ptr<T>> _list;
};

}  // namespace tarvine
