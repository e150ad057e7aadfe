/*
 * Keeps one process-wide list of recorded starts, emptied by a process-wide reset.
 */
#include "platform/sdk/AnalyticsSDK.h"

#include "platform/core/ProcessWide.h"

namespace platform::sdk {

AnalyticsSDK& AnalyticsSDK::shared() {
  static AnalyticsSDK sdk;
  // Being static, this registers once, on the first call. The reset assigns over the object, so
  // references already handed out stay valid.
  static const bool registered = platform::ProcessWide::registerReset("AnalyticsSDK", [] { sdk = AnalyticsSDK{}; });
  (void)registered;
  return sdk;
}

void AnalyticsSDK::startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channel) {
  starts_.push_back({appKey, reportPolicy, channel});
}

}  // namespace platform::sdk
