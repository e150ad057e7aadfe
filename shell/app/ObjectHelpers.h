#pragma once
// Helpers any shell object may call: the device id the account requests
// send (getUuid: a stable upper-case UUID text of this installation), a
// markup stripper for server messages (removeHTML: the text outside "<"
// ... ">" brackets), and deleteCaches, which prunes the caches folder: of
// its entries at every depth (folders before what they hold, names in
// order), when there are more than six, those at positions 1 to count - 5
// are removed (the first and the last four stay); failures are ignored.

#include <string>

namespace kestrova::shell {

class ObjectHelpers {
 public:
  ObjectHelpers() = delete;
  static std::string getUuid();
  static std::string removeHTML(const std::string& text);
  static void deleteCaches();
};

}  // namespace kestrova::shell
