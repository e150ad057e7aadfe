/*
 * Builds the one instance on first use and registers a reset that assigns a fresh object in its
 * place.
 */
#include "platform/sdk/VideoPlayerSDK.h"

#include "platform/core/ProcessWide.h"

namespace platform::sdk {

VideoPlayerSDK& VideoPlayerSDK::shared() {
  static VideoPlayerSDK sdk;
  static const bool registered =
      platform::ProcessWide::registerReset("VideoPlayerSDK", [] { sdk = VideoPlayerSDK{}; });
  (void)registered;
  return sdk;
}

}  // namespace platform::sdk
