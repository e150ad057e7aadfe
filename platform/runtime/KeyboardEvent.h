#pragma once
// A key press or release: "keyDown" or "keyUp", with the key's code. The
// back key of the device has the code BACK.

#include <cstdint>
#include <string>

#include "platform/core/EventDispatcher.h"

namespace platform {

class KeyboardEvent : public Event {
  PLATFORM_OBJECT(KeyboardEvent)
 public:
  static constexpr const char* KEY_DOWN = "keyDown";
  static constexpr const char* KEY_UP = "keyUp";
  static constexpr uint32_t BACK = 0x01000016;

  KeyboardEvent(std::string type, bool bubbles = true, uint32_t keyCode = 0)
      : Event(std::move(type), bubbles), keyCode_(keyCode) {}

  uint32_t keyCode() const { return keyCode_; }

 private:
  uint32_t keyCode_;
};

}  // namespace platform
