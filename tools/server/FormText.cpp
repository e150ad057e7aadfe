/*
 * Escapes strings for JSON and HTML output and decodes percent-encoded input, working on bytes
 * without checking their character encoding. Form and cookie parsing both cut the raw text at its
 * separators first and decode the pieces afterwards, so an escaped separator stays part of its
 * name or value. Malformed input is passed through or skipped, and no function here reports an
 * error.
 */
#include "tools/server/FormText.h"

#include <charconv>
#include <cstdio>

namespace tools {

namespace {

// The byte written as two hex digits at `at`, when there are two.
bool hexByte(const std::string& s, size_t at, char& byte) {
  if (at + 2 > s.size()) return false;
  unsigned value = 0;
  const char* end = s.data() + at + 2;
  auto [stop, error] = std::from_chars(s.data() + at, end, value, 16);
  // from_chars stops at the first character that is no hex digit, so "4g" parses as 4 and only the
  // end check rejects it.
  if (error != std::errc() || stop != end) return false;
  byte = static_cast<char>(value);
  return true;
}

}  // namespace

std::string htmlText(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string cookieValue(const std::string& header, const std::string& name) {
  size_t at = 0;
  while (at < header.size()) {
    size_t end = header.find(';', at);
    if (end == std::string::npos) end = header.size();
    std::string pair = header.substr(at, end - at);
    size_t first = pair.find_first_not_of(' ');
    size_t eq = pair.find('=');
    if (first != std::string::npos && eq != std::string::npos && pair.substr(first, eq - first) == name) {
      std::string value = pair.substr(eq + 1);
      // A cookie value keeps "+" as it is: only percent escapes are decoded.
      std::string plusSafe;
      // percentDecode would turn "+" into a space, so it is escaped first: "a+b%20c" becomes
      // "a%2Bb%20c" and decodes to "a+b c".
      for (char c : value) plusSafe += c == '+' ? std::string("%2B") : std::string(1, c);
      return percentDecode(plusSafe);
    }
    at = end + 1;
  }
  return {};
}

std::string jsonText(const std::string& s) {
  std::string out = "\"";
  // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and get escaped as
  // control bytes.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string percentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char byte = 0;
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && hexByte(s, i + 1, byte)) {
      out += byte;
      // Skips the two digits; decoded bytes are not looked at again, so "%2541" gives "%41".
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::map<std::string, std::string> formFields(const std::string& text, RepeatedField repeated) {
  std::map<std::string, std::string> out;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('&', at);
    if (end == std::string::npos) end = text.size();
    std::string pair = text.substr(at, end - at);
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      // Without "=", eq is npos and substr takes the whole pair as the name.
      std::string name = percentDecode(pair.substr(0, eq));
      std::string value = eq == std::string::npos ? "" : percentDecode(pair.substr(eq + 1));
      if (repeated == RepeatedField::KeepLast || !out.count(name)) out[name] = std::move(value);
    }
    at = end + 1;
  }
  return out;
}

}  // namespace tools
