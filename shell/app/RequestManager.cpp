/*
 * Encodes parameters as a form, posts them and turns the outcome into one call of the completion.
 * Success hands over the raw body without looking at its content type or parsing it, which is left
 * to the caller.
 */
#include "shell/app/RequestManager.h"

#include <stdexcept>

#include "platform/core/ByteArray.h"
#include "shell/app/HttpExchange.h"
#include "shell/app/JsonReply.h"

namespace kestrova::shell {

std::shared_ptr<RequestManager> RequestManager::requestWithUrlStr(const std::string& url,
                                                                  const platform::Value& parameters,
                                                                  Completion complicate) {
  auto manager = std::make_shared<RequestManager>();
  manager->request(url, parameters, std::move(complicate));
  return manager;
}

void RequestManager::request(const std::string& url, const platform::Value& parameters, Completion complicate) {
  // Checked first, so a missing completion throws before anything is counted or sent.
  if (!complicate) throw std::invalid_argument("RequestManager: a completion must be given");
  std::vector<std::pair<std::string, std::string>> pairs;
  // Parameters that are not a map give no members, and the form is then posted empty.
  if (const auto* members = parameters.members()) {
    for (const auto& [k, v] : members->entries()) pairs.emplace_back(k, v.toString());
  }
  platform::URLRequest request(url);
  request.method = platform::URLRequest::POST;
  request.contentType = "application/x-www-form-urlencoded";
  request.data = platform::ByteArray::fromString(HttpExchange::formEncode(pairs));
  // Counts requests started, whatever their outcome.
  ++requestsSent_;
  // The lambda captures the completion and not the manager, so the reply can be delivered after
  // the manager is gone.
  HttpExchange::send(std::move(request), [complicate](std::optional<HttpExchange::Reply> reply,
                                                      const RequestError& error) {
    if (!reply) {
      // No reply means the transport failed, and its error is passed on unchanged.
      complicate(std::nullopt, error);
    } else if (!JsonReply::isSuccessStatus(reply->status)) {
      // The body of a failed reply is dropped; the caller gets only the status and the message.
      complicate(std::nullopt, RequestError{RequestError::Kind::Status, reply->status,
                                            "Request failed: HTTP status " + std::to_string(reply->status)});
    } else {
      complicate(std::move(reply->body), std::nullopt);
    }
  });
}

}  // namespace kestrova::shell
