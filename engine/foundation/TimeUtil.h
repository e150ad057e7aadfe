#pragma once
// Date text for log lines and number padding.

#include <chrono>
#include <string>
#include <string_view>

namespace tarvine {

class TimeUtil {
 public:
  using Date = std::chrono::system_clock::time_point;

  // Local time as "2016-05-04 10:11:12 013": unpadded year, two-digit month,
  // day, hours, minutes and seconds, three-digit milliseconds.
  static std::string formatDate(Date date);
  // The number in its ECMAScript text, left-filled with p to n characters.
  static std::string preposeString(double w, int n, std::string_view p = "0");
};

}  // namespace tarvine
