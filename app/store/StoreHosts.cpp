/*
 * Creates the shared StoreHosts on first use; after a process-wide reset the next call builds a
 * new one, so earlier references become invalid.
 */
#include "app/store/StoreHosts.h"

#include <memory>

#include "platform/core/ProcessWide.h"

namespace kestrova::app {

StoreHosts& StoreHosts::instance() {
  static std::unique_ptr<StoreHosts> hosts;
  static const bool registered = platform::ProcessWide::registerReset("StoreHosts", [] { hosts.reset(); });
  (void)registered;
  if (!hosts) hosts = std::make_unique<StoreHosts>();
  return *hosts;
}

}  // namespace kestrova::app
