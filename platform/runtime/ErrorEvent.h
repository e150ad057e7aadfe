#pragma once
// An error reported by an asynchronous runtime operation: "ioError" or
// "securityError", with the runtime's error id and text.

#include <string>

#include "platform/core/EventDispatcher.h"

namespace platform {

class ErrorEvent : public Event {
  PLATFORM_OBJECT(ErrorEvent)
 public:
  static constexpr const char* IO_ERROR = "ioError";
  static constexpr const char* SECURITY_ERROR = "securityError";

  ErrorEvent(std::string type, std::string text, int errorID, std::string detail = {})
      : Event(std::move(type)), text_(std::move(text)), errorID_(errorID), detail_(std::move(detail)) {}

  const std::string& text() const { return text_; }
  int errorID() const { return errorID_; }
  // Transport-level reason (e.g. "read time-out"), for diagnostics only.
  const std::string& detail() const { return detail_; }

 private:
  std::string text_;
  int errorID_;
  std::string detail_;
};

}  // namespace platform
