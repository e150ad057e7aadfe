#pragma once
// The account forms' input checks: the character filter (an edit is taken
// only when every character of its replacement text is an ASCII letter, a
// digit, ".", "_" or "@"; a deletion always), the mobile-number pattern
// (the whole text is 1, one of 3 4 5 7 8, then nine digits) and the SMS
// code pattern (exactly six digits), and the length caps the forms apply,
// counted in Unicode characters.

#include <cstddef>
#include <string>

namespace kestrova::shell {

class AccountInput {
 public:
  AccountInput() = delete;

  static bool acceptsReplacement(const std::string& replacement);
  static bool NSRegularMobile(const std::string& text);
  static bool NSRegularauthcode(const std::string& text);
  static size_t characterCount(const std::string& text);
  // The first `count` characters (the whole text when shorter).
  static std::string firstCharacters(const std::string& text, size_t count);
  static size_t utf16Length(const std::string& text);
};

}  // namespace kestrova::shell
