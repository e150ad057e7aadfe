/*
 * Checks which function declarations the text scan reports, flattening each result into one string
 * so that names, parameters and order are compared together.
 */
#include "platform/script/ScriptSource.h"

#include <gtest/gtest.h>

namespace {

using platform::ScriptSource;

// Parameters are joined by spaces and declarations by commas, as in "a(x y),b()".
std::string names(std::string_view code) {
  std::string out;
  for (const auto& d : ScriptSource::functionDeclarations(code)) {
    if (!out.empty()) out += ',';
    out += d.name + "(";
    for (size_t i = 0; i < d.params.size(); ++i) out += (i ? " " : "") + d.params[i];
    out += ")";
  }
  return out;
}

// The two slash cases belong together: a slash after "=" opens a regular expression whose braces
// must not count, while one after a name or number divides.
TEST(ScriptSourceTest, FindsTopLevelDeclarationsOnly) {
  struct Case {
    const char* code;
    const char* expected;
  } cases[] = {
      {"function a(x, y) { return x } function b() {}", "a(x y),b()"},
      {"function outer() { function inner() {} }", "outer()"},
      {"var f = function g() {}; function h() {}", "h()"},
      {"(function i() {}); function j() {}", "j()"},
      {"// function k() {}\n/* function l() {} */ function m() {}", "m()"},
      {"var s = \"function n() {\"; var t = 'x\\'}'; function o() {}", "o()"},
      {"var r = /}function p(){/g; function q() {}", "q()"},
      {"var d = a / b / c; function u() { return 1 / 2 }", "u()"},
      {"", ""},
      {"if (x) { function v() {} }", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(names(c.code), c.expected);
  }
}

}  // namespace
