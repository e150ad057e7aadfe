#pragma once
// The event an extension context dispatches for each status event its native
// side sends: type "status", `level` the event's name, `code` its payload.

#include <string>

#include "platform/core/EventDispatcher.h"

namespace platform {

class StatusEvent : public Event {
  PLATFORM_OBJECT(StatusEvent)
 public:
  static constexpr const char* STATUS = "status";

  StatusEvent(std::string type, std::string code, std::string level, bool bubbles = false)
      : Event(std::move(type), bubbles), code_(std::move(code)), level_(std::move(level)) {}

  const std::string& code() const { return code_; }
  const std::string& level() const { return level_; }

 private:
  std::string code_;
  std::string level_;
};

}  // namespace platform
