/*
 * Turns a profile into the map of names that conditions are evaluated against. Empty texts become
 * null, numbers never set stay NaN, and the file paths and condition are left out.
 */
#include "engine/layout/Dimen.h"

namespace tarvine {

platform::Value Dimen::toObject() const {
  auto text = [](const std::string& s) { return s.empty() ? platform::Value(nullptr) : platform::Value(s); };
  return platform::Value::map({{"name", text(name)},
                               {"os", text(os)},
                               {"dp", platform::Value(_dp)},
                               {"dpi", platform::Value(_dpi)},
                               {"rx", platform::Value(rx)},
                               {"ry", platform::Value(ry)},
                               {"ar", platform::Value(ar)}});
}

}  // namespace tarvine
