#pragma once
// Static text helpers. Nullable texts are Values: null and undefined count as null.

#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace tarvine {

class StringUtil {
 public:
  static bool isNull(const platform::Value& value);
  // Null, undefined or the empty text.
  static bool isEmpty(const platform::Value& value);
  // Strips space, tab, CR, LF and FF from both ends; null gives "".
  static std::string trim(const platform::Value& str);
  // w left-filled with whole copies of p until it is n characters long.
  static std::string preposeString(std::string_view w, unsigned n, std::string_view p = "0");
  // Whole seconds as "mm:ss" (hours are not shown).
  static std::string formatSecond(double v);
  // Replaces "{0}", "{1}" ... by the arguments' texts, expanding "$$", "$&",
  // "$`", "$'" and "$n" in them as a regular-expression replace does.
  static std::string formatString(std::string_view format, const platform::ValueList& rest = {});
  // The clock in microseconds plus a random 1..1000, in base 26 (0-9, a-p).
  static std::string generateUniqueName();
  // Deep copy as the runtime's object serialisation makes it: maps, arrays and
  // byte arrays copied (a container reached twice stays shared in the copy),
  // functions dropped, reflected objects turned into plain maps of their properties.
  static platform::Value cloneObject(const platform::Value& source);
};

}  // namespace tarvine
