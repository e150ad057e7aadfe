#include "engine/player/ScriptText.h"

#include <algorithm>

namespace tarvine {

ScriptText::ScriptText(std::string_view text) : text_(text) {
  const size_t n = text_.size();
  size_t i = 0;
  while (i < n) {
    if (text_[i] != '"') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < n && text_[j] != '"') j += text_[j] == '\\' ? 2 : 1;
    if (j >= n) {
      // No closing quote: an ordinary character. Nor has any later quote:
      // each one this scan stepped over sits right after a backslash it
      // visited, so a scan from there would go over the same tail. Stopping
      // here keeps reading linear in the text's length.
      break;
    }
    strings_.emplace_back(i, j);
    i = j + 1;
  }
}

bool ScriptText::quoted(size_t pos) const {
  auto it = std::upper_bound(strings_.begin(), strings_.end(), pos,
                             [](size_t p, const std::pair<size_t, size_t>& s) { return p < s.first; });
  if (it == strings_.begin()) return false;
  --it;
  return pos <= it->second;
}

size_t ScriptText::find(char c, size_t from) const {
  for (size_t pos = text_.find(c, from); pos != npos; pos = text_.find(c, pos + 1))
    if (!quoted(pos)) return pos;
  return npos;
}

size_t ScriptText::find(std::string_view s, size_t from) const {
  for (size_t pos = text_.find(s, from); pos != npos; pos = text_.find(s, pos + 1))
    if (!quoted(pos)) return pos;
  return npos;
}

size_t ScriptText::rfind(char c) const {
  for (size_t pos = text_.rfind(c); pos != npos; pos = pos == 0 ? npos : text_.rfind(c, pos - 1))
    if (!quoted(pos)) return pos;
  return npos;
}

std::vector<std::string_view> ScriptText::split(char c) const {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t pos = find(c); pos != npos; pos = find(c, pos + 1)) {
    out.push_back(text_.substr(start, pos - start));
    start = pos + 1;
  }
  out.push_back(text_.substr(start));
  return out;
}

std::vector<std::string_view> ScriptText::lines(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == npos) end = text.size();
    out.push_back(trim(text.substr(start, end - start)));
    start = end + 1;
  }
  return out;
}

std::string_view ScriptText::trim(std::string_view s) {
  constexpr std::string_view ws = " \t\r\n\f";
  size_t b = s.find_first_not_of(ws);
  if (b == npos) return {};
  size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

}  // namespace tarvine
