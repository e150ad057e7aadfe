/*
 * Turns a finished HTTP reply into a value or a RequestError. The checks run in a fixed order, and
 * the first one that fails decides the error's kind, so the parser sees only bodies that passed
 * the status and content type checks.
 */
#include "shell/app/JsonReply.h"

namespace kestrova::shell {

bool JsonReply::isJsonType(const std::string& mediaType) {
  return mediaType == "application/json" || mediaType == "text/json" || mediaType == "text/javascript";
}

// Cuts the message at "; last read", so "unexpected end; last read: 'ab'" becomes "unexpected
// end". A message without that mark is kept whole.
std::string JsonReply::describe(const platform::JsonError& error) {
  std::string text = error.what();
  size_t quote = text.find("; last read");
  if (quote != std::string::npos) text.erase(quote);
  return text;
}

std::variant<platform::Value, RequestError> JsonReply::read(const HttpExchange::Reply& reply) {
  if (!isSuccessStatus(reply.status)) {
    return RequestError{RequestError::Kind::Status, reply.status,
                        "Request failed: HTTP status " + std::to_string(reply.status)};
  }
  // This test comes before the content type check, so an empty success reply passes even when it
  // names no type.
  if (reply.body.empty() || reply.body == " ") return platform::Value();
  if (!isJsonType(reply.contentType)) {
    return RequestError{RequestError::Kind::ContentType, reply.status,
                        "Request failed: unacceptable content-type: " +
                            (reply.contentType.empty() ? std::string("none") : reply.contentType)};
  }
  try {
    return platform::Value::fromJson(reply.body);
  } catch (const platform::JsonError& e) {
    return RequestError{RequestError::Kind::Parse, reply.status, "Request failed: " + describe(e)};
  }
}

}  // namespace kestrova::shell
