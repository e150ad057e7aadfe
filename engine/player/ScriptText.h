#pragma once
// A view of one play-script line or statement that knows where its string
// literals are, so that the separators of the format (";", "=", ".", "(",
// ")") are only looked for outside them.
//
// A string literal runs from a double quote to the next double quote that is
// not escaped by a backslash, as in JSON. A double quote that has no closing
// quote on the text is an ordinary character.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvine {

class ScriptText {
 public:
  static constexpr size_t npos = std::string_view::npos;  // NOLINT(readability-identifier-naming): read as std's npos

  explicit ScriptText(std::string_view text);

  std::string_view text() const { return text_; }
  // Whether the byte at pos belongs to a string literal (its quotes included).
  bool quoted(size_t pos) const;
  // The first occurrence of c (or of s) at or after from that starts outside
  // string literals, or npos.
  size_t find(char c, size_t from = 0) const;
  size_t find(std::string_view s, size_t from = 0) const;
  // The last occurrence of c outside string literals, or npos.
  size_t rfind(char c) const;
  // The pieces between the occurrences of c outside string literals.
  std::vector<std::string_view> split(char c) const;

  // Space, tab, CR, LF and FF removed from both ends.
  static std::string_view trim(std::string_view s);
  // The lines of a text (split at every line feed), each trimmed.
  static std::vector<std::string_view> lines(std::string_view text);

 private:
  std::string_view text_;
  std::vector<std::pair<size_t, size_t>> strings_;  // [open quote, close quote]
};

}  // namespace tarvine
