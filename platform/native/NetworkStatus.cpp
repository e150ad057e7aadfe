/*
 * A pinned type answers at once. Otherwise each call scans the folders under the current root,
 * reading one-line files in each to pick the interfaces that count. The pin and the root are
 * function-local statics shared by the scan, the setters and reset().
 */
#include "platform/native/NetworkStatus.h"

#include <fstream>
#include <string>

namespace platform::native {

namespace {

const std::filesystem::path kSystemRoot = "/sys/class/net";

std::optional<NetworkType>& forced() {
  static std::optional<NetworkType> type;
  return type;
}

std::filesystem::path& sysfsRoot() {
  static std::filesystem::path root = kSystemRoot;
  return root;
}

// A file that is missing or cannot be read gives an empty string, which equals none of the values
// tested in current().
std::string firstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

NetworkType NetworkStatus::current() {
  if (forced()) return *forced();
  std::error_code ec;
  NetworkType best = NetworkType::NotReachable;
  // With ec passed, a root that cannot be opened yields an empty range, so the answer is
  // NotReachable.
  for (const auto& entry : std::filesystem::directory_iterator(sysfsRoot(), ec)) {
    std::string name = entry.path().filename().string();
    if (name == "lo") continue;
    std::string state = firstLine(entry.path() / "operstate");
    bool up = state == "up" || (state == "unknown" && firstLine(entry.path() / "carrier") == "1");
    if (!up || firstLine(entry.path() / "type") == "772") continue;  // 772: loopback
    if (name.rfind("wwan", 0) == 0) {
      // Only noted, because a later interface of another kind wins: wwan0 and eth0 both up give
      // Wifi in either order.
      if (best == NetworkType::NotReachable) best = NetworkType::LTE;
    } else {
      return NetworkType::Wifi;
    }
  }
  return best;
}

void NetworkStatus::setForced(std::optional<NetworkType> type) { forced() = type; }
void NetworkStatus::setSysfsRoot(const std::filesystem::path& root) { sysfsRoot() = root; }

void NetworkStatus::reset() {
  forced().reset();
  sysfsRoot() = kSystemRoot;
}

}  // namespace platform::native
