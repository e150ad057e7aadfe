/*
 * Judges an address by its scheme and host alone; the host is matched as text, without a name
 * lookup.
 */
#include "shell/app/ServiceAddress.h"

#include <algorithm>
#include <vector>

#include "platform/runtime/UrlOrigin.h"

namespace kestrova::shell {

bool ServiceAddress::isLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "::1" || host == "[::1]") return true;
  // 127.0.0.0/8, written as four decimal numbers up to 255.
  std::vector<int> numbers;
  size_t at = 0;
  while (at <= host.size() && numbers.size() < 5) {
    const size_t dot = std::min(host.find('.', at), host.size());
    const std::string part = host.substr(at, dot - at);
    // The limit of three digits also keeps stoi within range.
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    numbers.push_back(std::stoi(part));
    at = dot + 1;
  }
  return numbers.size() == 4 && numbers[0] == 127 && numbers[1] <= 255 && numbers[2] <= 255 && numbers[3] <= 255;
}

bool ServiceAddress::carriesTokensSafely(const std::string& address, bool allowPlainHttp) {
  auto origin = platform::UrlOrigin::of(address);
  if (!origin) return false;
  if (origin->scheme() == "https") return true;
  return allowPlainHttp && origin->scheme() == "http" && isLoopbackHost(origin->host());
}

}  // namespace kestrova::shell
