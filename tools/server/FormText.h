// The text forms the stand-in services read and write: a string written as a
// JSON string literal or as HTML text, the cookies of a request, and the fields of a form or query text
// ("a=1&b=x%20y", "+" for a space, malformed escapes kept as they stand).
// A field named more than once keeps its first or its last value, as the
// caller asks; a field without "=" has the empty value.
#pragma once

#include <map>
#include <string>

namespace tools {

// `s` as a quoted JSON string (quotes, backslashes and control bytes escaped).
std::string jsonText(const std::string& s);

// `s` as HTML text or attribute value ("&", "<", ">", '"' and "'" escaped).
std::string htmlText(const std::string& s);

// The value of the cookie `name` in a Cookie header ("a=1; b=2"),
// percent-decoded; empty when absent.
std::string cookieValue(const std::string& header, const std::string& name);

// `s` with "+" as a space and every well-formed "%XX" as its byte.
std::string percentDecode(const std::string& s);

enum class RepeatedField { KeepFirst, KeepLast };

// The decoded fields of `text` by decoded name.
std::map<std::string, std::string> formFields(const std::string& text, RepeatedField repeated);

}  // namespace tools
