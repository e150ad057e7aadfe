/*
 * Takes a page call's URL apart and checks its pieces. parse() splits the raw text first and
 * decodes afterwards, so an escaped slash (%2F) stays inside its component. decodeComponent()
 * works on bytes and has isValidUtf8() judge the whole result, because one character may span
 * several escapes.
 */
#include "shell/web/QorCall.h"

#include <cstdint>
#include <vector>

#include "platform/runtime/ScriptName.h"

namespace kestrova::shell {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}


}  // namespace

bool QorCall::isValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is invalid; this also keeps the reads below in
    // bounds.
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E4 BD A0 goes from 0x4 to 0x13D to 0x4F60.
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point.
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

std::optional<std::string> QorCall::decodeComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // Two digits must follow: "%41" gives 4 * 16 + 1 = 65, "A", while a final "%4" fails.
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

std::optional<QorCall> QorCall::parse(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || url.substr(0, colon) != kScheme) return std::nullopt;
  QorCall call;
  // Answers a malformed call rather than none, since none would make this an ordinary load.
  if (url.size() > kMaxUrlBytes) return call;
  const size_t first = url.find("//");
  if (first == std::string_view::npos) return call;
  std::string_view rest = url.substr(first + 2);
  rest = rest.substr(0, rest.find("//"));
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Stops at three pieces, so in "a/b/c/d" the "d" is ignored.
  while (parts.size() < 3) {
    const size_t slash = rest.find('/', start);
    parts.push_back(rest.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (parts.size() < 3) return call;
  call.wellFormed = true;
  call.method = decodeComponent(parts[0]);
  call.argument = decodeComponent(parts[1]);
  call.callback = decodeComponent(parts[2]);
  if (call.callback && !platform::ScriptName::isIdentifierPath(*call.callback)) call.callback.reset();
  return call;
}

}  // namespace kestrova::shell
