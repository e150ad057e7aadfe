/*
 * Hands out serials from 1 up, leaving 0 to Callables compared by method.
 */
#include "platform/core/Callable.h"

#include <atomic>

namespace platform::callable_detail {

uint64_t nextSerial() {
  static std::atomic<uint64_t> serial{0};
  return ++serial;
}

}  // namespace platform::callable_detail
