/*
 * Builds the shell's HTTP requests and runs a limited queue of GETs. The static calls differ only
 * in how they encode the parameters; each ends in deliver, which sends the request and picks the
 * callback. The queue works apart from them: adding a URL either starts it or stacks it, and
 * removing one frees a place for the front of the stack. The caller has to remove each ended
 * request, or its place stays taken.
 */
#include "shell/app/WRTRequestManager.h"

#include <utility>
#include <variant>

#include "platform/core/ByteArray.h"
#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"
#include "shell/app/HttpExchange.h"
#include "shell/app/JsonReply.h"

namespace kestrova::shell {

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Parameters that are not a map give no pairs, which leads to an empty form body or an unchanged
// URL.
Pairs textPairs(const platform::Value& params) {
  Pairs pairs;
  if (const auto* members = params.members()) {
    for (const auto& [k, v] : members->entries()) pairs.emplace_back(k, v.toString());
  }
  return pairs;
}

platform::ByteArrayRef bytesOf(const std::string& text) { return platform::ByteArray::fromString(text); }

// Both callbacks move into the handler, so they live as long as the exchange needs them. A
// transport error goes straight to failure; a reply is first read by JsonReply, which yields
// either a value or an error.
void deliver(platform::URLRequest request, WRTRequestManager::Success success, WRTRequestManager::Failure failure) {
  HttpExchange::send(std::move(request), [success = std::move(success), failure = std::move(failure)](
                                             std::optional<HttpExchange::Reply> reply, const RequestError& error) {
    if (!reply) {
      if (failure) failure(error);
      return;
    }
    auto outcome = JsonReply::read(*reply);
    if (auto* value = std::get_if<platform::Value>(&outcome)) {
      if (success) success(*value);
    } else if (failure) {
      failure(std::get<RequestError>(outcome));
    }
  });
}

void postForm(const std::string& url, const platform::Value& params, WRTRequestManager::Success success,
              WRTRequestManager::Failure failure) {
  platform::URLRequest request(url);
  request.method = platform::URLRequest::POST;
  request.contentType = "application/x-www-form-urlencoded";
  request.data = bytesOf(HttpExchange::formEncode(textPairs(params)));
  deliver(std::move(request), std::move(success), std::move(failure));
}

// The slot is a function static, so it exists from its first use, and the process-wide reset is
// registered once, on that same first call.
std::shared_ptr<WRTRequestManager>& defaultSlot() {
  static std::shared_ptr<WRTRequestManager> manager;
  static const bool registered = platform::ProcessWide::registerReset("WRTRequestManager", [] { manager.reset(); });
  (void)registered;
  return manager;
}

}  // namespace

void WRTRequestManager::post(const std::string& url, const platform::Value& params, Success success,
                             Failure failure) {
  postForm(url, params, std::move(success), std::move(failure));
}

void WRTRequestManager::postWithJsonDict(const std::string& url, const platform::Value& params, Success success,
                                         Failure failure) {
  postForm(url, params, std::move(success), std::move(failure));
}

void WRTRequestManager::postWithJson(const std::string& url, const platform::Value& params, Success success,
                                     Failure failure) {
  platform::URLRequest request(url);
  request.method = platform::URLRequest::POST;
  // Null or undefined parameters mean no body at all, whereas an empty map is still written out as
  // JSON.
  if (!params.isNullish()) {
    std::string body;
    // Writing the JSON can throw, for instance on a number JSON cannot express; nothing has been
    // sent at that point.
    try {
      body = params.toJson();
    } catch (const platform::JsonError& e) {
      // Reported like any failure: once, on a later turn of the main loop.
      RequestError error{RequestError::Kind::Parse, 0, std::string("Request failed: parameters: ") + e.what()};
      platform::RunLoop::main().post([failure, error] {
        if (failure) failure(error);
      });
      return;
    }
    request.contentType = "application/json";
    request.data = bytesOf(body);
  } else {
    // A POST without a body names no content type (the transport would add a form type of its own).
    request.requestHeaders.push_back({"Content-Type", ""});
  }
  deliver(std::move(request), std::move(success), std::move(failure));
}

void WRTRequestManager::getWithJson(const std::string& url, const platform::Value& params, Success success,
                                    Failure failure) {
  std::string full = url;
  std::string query = HttpExchange::formEncode(textPairs(params));
  if (!query.empty()) {
    size_t hash = full.find('#');
    std::string fragment = hash == std::string::npos ? "" : full.substr(hash);
    if (hash != std::string::npos) full.erase(hash);
    // The separator depends on what the URL already has: "/p" gets "?", "/p?b=2" gets "&", and
    // "/p?" or "/p?b=2&" gets nothing.
    full += (full.find('?') == std::string::npos ? "?" : (full.back() == '?' || full.back() == '&' ? "" : "&"));
    full += query + fragment;
  }
  deliver(platform::URLRequest(full), std::move(success), std::move(failure));
}

const std::shared_ptr<WRTRequestManager>& WRTRequestManager::defaultManager() {
  auto& slot = defaultSlot();
  // Made on first use, and made anew on the first call after a reset has emptied the slot.
  if (!slot) slot = std::make_shared<WRTRequestManager>();
  return slot;
}

void WRTRequestManager::resetDefaultManager() { defaultSlot().reset(); }

WRTRequestManager::WRTRequestManager() = default;

void WRTRequestManager::addRequestWithURL(const std::string& url, WRTRequest::Handler finished,
                                          WRTRequest::Handler failed) {
  // A URL already in the table keeps its first handlers, and the new ones are dropped. This also
  // holds for an ended request that has not been removed yet.
  if (_requestDict.count(url)) return;
  for (auto it = _requestCacheStack.begin(); it != _requestCacheStack.end(); ++it) {
    // A waiting request for the same URL is replaced, so the stack holds a URL once and the newest
    // handlers win.
    if ((*it)->url == url) {
      _requestCacheStack.erase(it);
      break;
    }
  }
  auto request = std::make_shared<WRTRequest>();
  request->url = url;
  request->finished = std::move(finished);
  request->failed = std::move(failed);
  if (_requestDict.size() < _maxCurrentRequest) {
    beginRequest(request);
  } else {
    pushStack(request);
  }
}

void WRTRequestManager::beginRequest(const std::shared_ptr<WRTRequest>& request) {
  // The record enters the table before it is sent, so it already counts against the limit and can
  // be removed by its URL from a handler.
  _requestDict[request->url] = request;
  request->requestHttpURL();
}

void WRTRequestManager::removeRequestWithURL(const std::string& url) {
  // Only the table is searched; a URL that is merely waiting stays on the stack. One removal
  // starts at most one waiting request, even when several places are free.
  _requestDict.erase(url);
  if (_requestDict.size() < _maxCurrentRequest) {
    if (auto next = popStack()) beginRequest(next);
  }
}

void WRTRequestManager::pushStack(const std::shared_ptr<WRTRequest>& request) {
  _requestCacheStack.insert(_requestCacheStack.begin(), request);
}

// Null stands for an empty stack, which removeRequestWithURL takes as nothing left to start.
std::shared_ptr<WRTRequest> WRTRequestManager::popStack() {
  if (_requestCacheStack.empty()) return nullptr;
  auto front = _requestCacheStack.front();
  _requestCacheStack.erase(_requestCacheStack.begin());
  return front;
}

}  // namespace kestrova::shell
