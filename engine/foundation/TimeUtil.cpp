/*
 * Builds log-style date text from local calendar fields, padding the parts after the year through
 * the shared string helper.
 */
#include "engine/foundation/TimeUtil.h"

#include <ctime>

#include "engine/foundation/StringUtil.h"
#include "platform/core/Value.h"

namespace tarvine {

std::string TimeUtil::formatDate(Date date) {
  const auto sinceEpoch = date.time_since_epoch();
  // Flooring keeps the milliseconds non-negative before 1970 too: -0.25 s splits into second -1
  // and 750 ms.
  auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
  const std::time_t t = static_cast<std::time_t>(seconds.count());
  std::tm local{};
  localtime_r(&t, &local);
  std::string out = std::to_string(local.tm_year + 1900);
  // tm_mon counts from 0, so May is 4 and prints as "05".
  out += '-' + preposeString(local.tm_mon + 1, 2);
  out += '-' + preposeString(local.tm_mday, 2);
  out += ' ' + preposeString(local.tm_hour, 2);
  out += ':' + preposeString(local.tm_min, 2);
  out += ':' + preposeString(local.tm_sec, 2);
  out += ' ' + preposeString(static_cast<double>(millis), 3);
  return out;
}

std::string TimeUtil::preposeString(double w, int n, std::string_view p) {
  // A negative n would turn into a huge unsigned count, so it is taken as 0, meaning no padding.
  return StringUtil::preposeString(platform::Value::numberToString(w), n < 0 ? 0u : static_cast<unsigned>(n),
                                   p);
}

}  // namespace tarvine
