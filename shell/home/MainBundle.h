#pragma once
// The application's own description: the values of its information
// dictionary ("CFBundleVersion", the build's version). Tests may set a
// value in place of the built one; a reset of the process-wide instances
// brings the built values back.

#include <optional>
#include <string>

namespace kestrova::shell {

class MainBundle {
 public:
  static constexpr const char* kBundleVersionKey = "CFBundleVersion";
  static constexpr const char* kBuiltVersion = "1.0.0";

  MainBundle() = delete;

  // The value under key, or nothing for a key the dictionary does not hold.
  static std::optional<std::string> objectForInfoDictionaryKey(const std::string& key);
  static void setInfoValue(const std::string& key, const std::string& value);
};

}  // namespace kestrova::shell
