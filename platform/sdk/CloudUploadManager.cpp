/*
 * Turns each upload into a multipart form POST and reports back through the caller's handlers.
 * putData checks the input, picks a boundary, builds the body and gives the request to the shared
 * HTTP client. Its three handlers share one Attempt record, so the status noted by one is there
 * when another judges the result.
 */
#include "platform/sdk/CloudUploadManager.h"

#include <algorithm>
#include <random>

#include "platform/core/ByteArray.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/HttpClient.h"
#include "platform/runtime/URLRequest.h"
#include "platform/sdk/CloudUploadReply.h"

namespace platform::sdk {

namespace {

std::string newBoundary(const std::string& data, const std::string& token) {
  static std::mt19937_64 random{std::random_device{}()};
  // The boundary must occur in neither value, or the form would be split in the wrong place, so a
  // clash draws a new number.
  for (;;) {
    char text[40];
    std::snprintf(text, sizeof text, "----animora%016llx", static_cast<unsigned long long>(random()));
    std::string b = text;
    if (data.find(b) == std::string::npos && token.find(b) == std::string::npos) return b;
  }
}

}  // namespace

CloudUploadManager::CloudUploadManager(std::string uploadUrl) : uploadUrl_(std::move(uploadUrl)) {}

std::string CloudUploadManager::formBody(const std::string& boundary, const std::string& token,
                                         const std::string& data) {
  std::string body;
  // One reservation with room for the fixed header text avoids regrowing, and so recopying, a body
  // that can be very large.
  body.reserve(data.size() + token.size() + 4 * boundary.size() + 256);
  body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\n" + token + "\r\n";
  body += "--" + boundary +
          "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"file\"\r\n"
          "Content-Type: application/octet-stream\r\n\r\n";
  body += data;
  // The line break before the boundary belongs to the delimiter, not to the data; the trailing
  // "--" ends the form.
  body += "\r\n--" + boundary + "--\r\n";
  return body;
}

void CloudUploadManager::putData(std::shared_ptr<const std::string> data, const std::string& token,
                                 Completion complete, Option option) {
  auto fail = [complete](const std::string&) {
    if (complete) complete(false, platform::Value::map());
  };
  // The token is written unescaped into the form, so one with a line break is refused too.
  if (!data || data->empty() || data->size() > kMaxUploadBytes || token.empty() ||
      token.find_first_of("\r\n") != std::string::npos) {
    // Posted rather than called here, so the completion does not run before putData has returned.
    platform::RunLoop::main().post([fail] { fail("nothing to upload"); });
    return;
  }
  std::string boundary = newBoundary(*data, token);
  platform::URLRequest request(uploadUrl_);
  request.method = platform::URLRequest::POST;
  request.contentType = "multipart/form-data; boundary=" + boundary;
  request.data = platform::ByteArray::fromString(formBody(boundary, token, *data));
  request.maxReplySize = static_cast<double>(CloudUploadReply::kMaxBytes);

  struct Attempt {
    int status = 0;
    double reported = 0;
  };
  auto attempt = std::make_shared<Attempt>();
  // The handlers hold the counter itself, not this manager, so the manager may go away while an
  // upload runs.
  auto running = running_;
  ++*running;
  platform::HttpClient::Handlers handlers;
  handlers.onStatus = [attempt](int status, const std::vector<platform::URLRequestHeader>&, const std::string&) {
    attempt->status = status;
  };
  handlers.onUploadProgress = [attempt, progress = option.progressHandler](size_t sent, size_t total) {
    if (total == 0) return;
    double fraction = std::min(1.0, static_cast<double>(sent) / static_cast<double>(total));
    // Drops repeats and steps back: after 0.5, a later 0.4 or 0.5 is not passed on.
    if (fraction <= attempt->reported) return;
    attempt->reported = fraction;
    if (progress) progress(fraction);
  };
  handlers.onDone = [attempt, running, complete](bool ok, std::vector<uint8_t>&& body, const std::string&) {
    // Counted down first, so running() asked from inside the completion no longer includes this
    // upload.
    --*running;
    std::optional<platform::Value> reply =
        ok ? CloudUploadReply::parse(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()))
           : std::nullopt;
    bool success = ok && attempt->status >= 200 && attempt->status < 300 && reply.has_value();
    // A parsed reply is passed on even without success: a finished transfer with status 403 gives
    // false plus the service's object.
    if (complete) complete(success, reply ? *reply : platform::Value::map());
  };
  platform::HttpClient::instance().start(request, std::move(handlers));
}

}  // namespace platform::sdk
