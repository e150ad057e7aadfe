/*
 * Scans script text for named function definitions at its top level and returns their names and
 * parameter names in text order, without compiling anything. A small lexer cuts the text into
 * tokens and drops comments, so that brackets or the word "function" inside comments, strings and
 * regular expressions are not taken for code. The scan on top of it keeps a bracket depth and the
 * previous token, and accepts a definition only at depth zero where a statement may begin. For
 * `function f(a, b) { function g() {} }` it returns just f with a and b.
 */
#include "platform/script/ScriptSource.h"

#include <cctype>

namespace platform {

namespace {

// Bytes from 0x80 up count as letters, so a name written in multi-byte UTF-8 stays one token.
bool isIdentStart(unsigned char c) { return c == '_' || c == '$' || std::isalpha(c) || c >= 0x80; }
bool isIdentPart(unsigned char c) { return isIdentStart(c) || std::isdigit(c); }

enum class Tok { None, Ident, Number, String, Regex, Punct };

struct Token {
  Tok kind = Tok::None;
  // Filled for Ident and Punct only; numbers, strings and regular expressions leave it empty, so
  // callers must test kind first.
  std::string text;
};

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  // Next significant token; Tok::None at the end.
  Token next() {
    skipSpaceAndComments();
    Token t;
    if (i_ >= s_.size()) return t;
    unsigned char c = static_cast<unsigned char>(s_[i_]);
    if (isIdentStart(c)) {
      size_t start = i_;
      while (i_ < s_.size() && isIdentPart(static_cast<unsigned char>(s_[i_]))) ++i_;
      t.kind = Tok::Ident;
      t.text.assign(s_.substr(start, i_ - start));
    } else if (std::isdigit(c) || (c == '.' && i_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_ + 1])))) {
      while (i_ < s_.size() && (isIdentPart(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.')) ++i_;
      t.kind = Tok::Number;
    } else if (c == '"' || c == '\'' || c == '`') {
      skipQuoted(static_cast<char>(c));
      t.kind = Tok::String;
    } else if (c == '/' && regexAllowed()) {
      skipRegex();
      t.kind = Tok::Regex;
    } else {
      ++i_;
      t.kind = Tok::Punct;
      t.text.assign(1, static_cast<char>(c));
    }
    // regexAllowed() reads this on the next call to tell a division from a regular expression.
    prev_ = t;
    return t;
  }

 private:
  void skipSpaceAndComments() {
    while (i_ < s_.size()) {
      char c = s_[i_];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++i_;
      } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
      } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '*') {
        size_t end = s_.find("*/", i_ + 2);
        i_ = end == std::string_view::npos ? s_.size() : end + 2;
      } else {
        return;
      }
    }
  }

  void skipQuoted(char quote) {
    ++i_;
    while (i_ < s_.size() && s_[i_] != quote) i_ += s_[i_] == '\\' ? 2 : 1;
    // Steps over the closing quote. In an unterminated string i_ ends up past the end of the text,
    // so bounds tests must use < or >=, not equality.
    ++i_;
  }

  void skipRegex() {
    ++i_;
    // Inside [...] a slash does not end the expression: `/[/]/` is one token.
    bool inClass = false;
    while (i_ < s_.size() && s_[i_] != '\n') {
      char c = s_[i_];
      if (c == '\\') {
        i_ += 2;
        continue;
      }
      ++i_;
      if (c == '[') inClass = true;
      else if (c == ']') inClass = false;
      else if (c == '/' && !inClass) break;
    }
    while (i_ < s_.size() && isIdentPart(static_cast<unsigned char>(s_[i_]))) ++i_;
  }

  // A slash starts a regular expression where an expression may begin.
  bool regexAllowed() const {
    switch (prev_.kind) {
      case Tok::None: return true;
      case Tok::Number:
      case Tok::String:
      case Tok::Regex: return false;
      case Tok::Punct: return prev_.text != ")" && prev_.text != "]" && prev_.text != "}";
      case Tok::Ident:
        for (const char* kw : {"return", "typeof", "case", "in", "of", "new", "delete", "void", "throw", "instanceof", "do", "else"})
          if (prev_.text == kw) return true;
        return false;
    }
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
  Token prev_;
};

}  // namespace

std::vector<ScriptSource::Declaration> ScriptSource::functionDeclarations(std::string_view code) {
  std::vector<Declaration> out;
  Lexer lex(code);
  int depth = 0;
  Token prev;
  auto track = [&depth](const Token& t) {
    if (t.kind != Tok::Punct) return;
    if (t.text == "{" || t.text == "(" || t.text == "[") ++depth;
    else if (t.text == "}" || t.text == ")" || t.text == "]") --depth;
  };
  for (Token t = lex.next(); t.kind != Tok::None; t = lex.next()) {
    // In `x = function g() {}` the previous token is "=", so g is an expression and is not listed.
    bool statementStart = prev.kind == Tok::None || (prev.kind == Tok::Punct && (prev.text == ";" || prev.text == "}"));
    prev = t;
    if (depth != 0 || !statementStart || t.kind != Tok::Ident || t.text != "function") {
      track(t);
      continue;
    }
    Token name = lex.next();
    prev = name;
    if (name.kind != Tok::Ident) {
      // An unnamed `function (a)` lands here with "(", which must be counted so that its ")"
      // brings the depth back to zero.
      track(name);
      continue;
    }
    Declaration d;
    d.name = name.text;
    Token open = lex.next();
    prev = open;
    if (open.kind == Tok::Punct && open.text == "(") {
      // The parameter list is read here whole, so the bracket depth is unchanged.
      Token p = lex.next();
      for (; p.kind != Tok::None && !(p.kind == Tok::Punct && p.text == ")"); p = lex.next())
        if (p.kind == Tok::Ident) d.params.push_back(p.text);
      prev = p;
    } else {
      track(open);
    }
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace platform
