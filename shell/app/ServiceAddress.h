#pragma once
// The one rule for the addresses that carry a login or upload token (the
// account service, the community site with its share API, the upload
// service): https only. Plain http is accepted only with the test setting
// for the loopback stand-in, and then only for a loopback host (127.0.0.0/8,
// "localhost", ::1), so a token never crosses a network in the clear.

#include <string>

namespace kestrova::shell {

class ServiceAddress {
 public:
  ServiceAddress() = delete;

  [[nodiscard]] static bool carriesTokensSafely(const std::string& address, bool allowPlainHttp);
  [[nodiscard]] static bool isLoopbackHost(const std::string& host);
};

}  // namespace kestrova::shell
