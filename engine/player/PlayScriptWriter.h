#pragma once
// Writes statements as play-script text in the canonical form that
// PlayScript reads back to the same statements:
//
//   - one statement per line, ended by ";" and a line feed;
//   - a delay other than 0 or NaN first, on the same line: "d=" + the delay
//     in plain decimal digits + ";";
//   - a step: "S=" + the step record's JSON;
//   - a call: [variable "="] [object "."] fun "(" arguments joined by "," ")",
//     each argument as JSON (a subtitle text first turned into Base64);
//   - a property assignment: object "." property "=" value, a text as a JSON
//     string; a property read: variable "=" [object "."] property;
//   - the script section: "<Script>\n", its lines, "</Script>\n".
//
// A name that is there but empty is written empty ("=x;", ".x;"). A text
// property value that is not valid UTF-8 (which a JSON string cannot carry)
// is written quoted as it is, or as its bare expression. Every line is read
// back before it is answered: a statement that the reader would not read
// back as it is (names holding the separators of the format, numbers that
// JSON cannot carry, a step statement without its record, a text no form
// carries) is refused with an exception rather than written.

#include <string>
#include <string_view>

#include "engine/player/PlayScriptItem.h"

namespace tarvine {

class PlayScriptWriter {
 public:
  // One statement as a line, with its delay piece, ";" and "\n". Throws
  // platform::JsonError for numbers that are not finite and
  // std::invalid_argument for statements the reader could not read back.
  static std::string writeItem(const PlayScriptItem& item);
  // The script section around the given lines.
  static std::string writeSection(std::string_view actionScript);
  // Every statement in order, then the script section.
  static std::string write(const PlayScriptItemList& items, std::string_view actionScript);

  // A delay as the reader's delay pattern accepts it: plain decimal digits
  // with an optional sign and fraction, never an exponent.
  static std::string delayText(double delay);
};

}  // namespace tarvine
