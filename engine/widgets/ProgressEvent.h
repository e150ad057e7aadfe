#pragma once
// The value event of the engine's value controls (progress bar, sliders, time
// bar). bytesLoaded carries the control's value and bytesTotal its maximum.
// Controls keep one event object per type and reset it before every dispatch,
// so listeners read the two fields rather than the event's data, which keeps
// what the constructor was given.

#include <string>

#include "platform/core/EventDispatcher.h"

namespace tarvine {

class ProgressEvent : public platform::Event {
  PLATFORM_OBJECT(ProgressEvent)
 public:
  static constexpr const char* PROGRESS = "progress";
  static constexpr const char* PROGRESS_BEGIN = "progress.begin";
  static constexpr const char* PROGRESS_END = "progress.end";

  explicit ProgressEvent(std::string type, bool bubbles = false, double bytesLoaded = 0, double bytesTotal = 0);

  // Stores the two fields (the data stays) and readies the event for
  // another dispatch.
  void reset(double loaded = 0, double total = 0);

  double bytesLoaded = 0;
  double bytesTotal = 0;
};

}  // namespace tarvine
