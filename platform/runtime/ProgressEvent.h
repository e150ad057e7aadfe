#pragma once
// Transfer progress: bytes loaded so far and the expected total (0 when the
// total is not known).

#include "platform/core/EventDispatcher.h"

namespace platform {

class ProgressEvent : public Event {
  PLATFORM_OBJECT(ProgressEvent)
 public:
  static constexpr const char* PROGRESS = "progress";

  ProgressEvent(std::string type, double bytesLoaded, double bytesTotal)
      : Event(std::move(type)), bytesLoaded_(bytesLoaded), bytesTotal_(bytesTotal) {}

  double bytesLoaded() const { return bytesLoaded_; }
  double bytesTotal() const { return bytesTotal_; }

 private:
  double bytesLoaded_;
  double bytesTotal_;
};

}  // namespace platform
