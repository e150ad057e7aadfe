#pragma once
// This installation's device id: a random UUID text (upper-case hex, as
// "8-4-4-4-12"), made on first use and kept in the storage folder's
// "DeviceId" file, so it stays the same across runs until the storage is
// wiped. A file holding anything else is replaced by a new id. reset()
// forgets the id read in this process (tests).

#include <string>

namespace platform::native {

class DeviceId {
 public:
  DeviceId() = delete;
  static std::string value();
  static void reset();
  static bool isWellFormed(const std::string& text);
};

}  // namespace platform::native
