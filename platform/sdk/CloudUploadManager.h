#pragma once
// The cloud storage client: uploads bytes to the storage service's form
// upload address with an upload token and no object key (the service names
// the object), as one multipart form POST with the fields "token" and
// "file". Progress is reported as the fraction of the request body sent,
// never going back, on the main run loop; the completion comes once, on the
// main run loop, with a success flag and the service's reply object (see
// CloudUploadReply): success needs a 2xx status and a JSON object.
//
// The upload runs under the HTTP client's limits (connect, idle and overall
// deadlines, minimum rate), the reply is capped at CloudUploadReply::
// kMaxBytes, and more than kMaxUploadBytes are refused without sending.
// Neither the token nor the bytes are ever logged.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/Callable.h"
#include "platform/core/Object.h"
#include "platform/core/Value.h"

namespace platform::sdk {

class CloudUploadManager : public platform::Object {
 public:
  using Progress = platform::Callable<void(double fraction)>;
  using Completion = platform::Callable<void(bool ok, const platform::Value& reply)>;
  // What an upload carries besides the bytes: only a progress handler.
  struct Option {
    Progress progressHandler;
  };
  static constexpr size_t kMaxUploadBytes = size_t(512) << 20;

  explicit CloudUploadManager(std::string uploadUrl);

  const std::string& uploadUrl() const { return uploadUrl_; }
  // Starts the upload and returns at once; an empty or oversized body, or a
  // missing token, completes with failure on the next turn.
  void putData(std::shared_ptr<const std::string> data, const std::string& token, Completion complete,
               Option option);
  // Uploads started by this manager and not completed yet.
  int running() const { return *running_; }

  // The multipart body of one upload with the given boundary.
  static std::string formBody(const std::string& boundary, const std::string& token, const std::string& data);

 private:
  std::string uploadUrl_;
  std::shared_ptr<int> running_ = std::make_shared<int>(0);
};

}  // namespace platform::sdk
