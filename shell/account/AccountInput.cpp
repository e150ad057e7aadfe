/*
 * Checks and measures form text held as UTF-8, working on bytes and telling characters apart by
 * their lead bytes.
 */
#include "shell/account/AccountInput.h"

#include <regex>

namespace kestrova::shell {

// Bytes of a non-ASCII character are 0x80 or above and match no range, so one such character
// rejects the whole replacement; an empty one passes.
bool AccountInput::acceptsReplacement(const std::string& replacement) {
  for (unsigned char c : replacement) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '@';
    if (!ok) return false;
  }
  return true;
}

bool AccountInput::NSRegularMobile(const std::string& text) {
  static const std::regex pattern("^1[34578][0-9]{9}$");
  return std::regex_match(text, pattern);
}

bool AccountInput::NSRegularauthcode(const std::string& text) {
  static const std::regex pattern("^[0-9]{6}$");
  return std::regex_match(text, pattern);
}

// Counts every byte except UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9 and counts once.
size_t AccountInput::characterCount(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string AccountInput::firstCharacters(const std::string& text, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Cuts at the lead byte of the first character too many, never inside one: "aéb" with count
      // 2 stops at index 3 and gives "aé".
      if (seen == count) return text.substr(0, i);
      ++seen;
    }
  }
  return text;
}

size_t AccountInput::utf16Length(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;
    // Lead bytes from F0 start characters beyond U+FFFF, which take a surrogate pair in UTF-16.
    n += (c >= 0xF0) ? 2 : 1;
  }
  return n;
}

}  // namespace kestrova::shell
