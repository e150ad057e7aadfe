#pragma once
// The data network the device is on, read from the system on every call:
// the interfaces under /sys/class/net other than the loopback. An interface
// counts when its operational state is "up" (or "unknown" with a carrier,
// as point-to-point links report); a cellular modem (wwan*) reports LTE,
// anything else (wireless or wired) reports Wifi, and no such interface
// NotReachable. setForced pins the answer (tests, a host setting);
// setSysfsRoot reads another tree laid out like /sys/class/net (tests).
// reset() restores both.

#include <filesystem>
#include <optional>

#include "platform/native/NetworkType.h"

namespace platform::native {

class NetworkStatus {
 public:
  NetworkStatus() = delete;
  static NetworkType current();
  static void setForced(std::optional<NetworkType> type);
  static void setSysfsRoot(const std::filesystem::path& root);
  static void reset();
};

}  // namespace platform::native
