#pragma once
// Waits, in a test, for a state to hold: the main run loop's manual clock
// moves 10 ms at a time (running what falls due, then giving posted work
// up to 2 ms of real time) until `pred` holds or `maxMs` of clock time have
// passed. Steps taken while HTTP requests are in flight do not count
// against `maxMs` (the loopback server answers in real time, however busy
// the machine); a minute of real time bounds the whole wait. True when
// `pred` holds at the end.

#include <chrono>
#include <functional>

#include "platform/core/RunLoop.h"
#include "platform/runtime/HttpClient.h"

namespace platform::test {

inline bool advanceUntil(const std::function<bool()>& pred, int maxMs) {
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int spent = 0; !pred() && spent < maxMs && std::chrono::steady_clock::now() < guard;) {
    const bool waiting = HttpClient::instance().activeCount() > 0;
    RunLoop::main().advance(10);
    RunLoop::main().runUntil(pred, 2);
    if (!waiting) spent += 10;
  }
  return pred();
}

}  // namespace platform::test
