#pragma once
// Where the home screen's pages and the token check go, set by the host
// from its settings (never built into the code): the community site's base
// address (the tabs' paths follow it) and the account service's base
// address (the token check's route follows it). One instance for the
// process; a reset of the process-wide instances empties it.

#include <string>

namespace kestrova::shell {

class HomeSettings {
 public:
  static HomeSettings& shared();

  std::string siteBaseAddress;
  std::string accountServiceBaseAddress;
};

}  // namespace kestrova::shell
