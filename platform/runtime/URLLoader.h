#pragma once
// Loads a URL as bytes. http(s) goes through HttpClient; a file:// URL or an
// absolute path is read from disk. Events, all on the run loop and never
// inside load(): "httpResponseStatus" (HTTPStatusEvent, http only, before the
// end), "progress" (ProgressEvent), then exactly one of "complete",
// "ioError" or "securityError" (ErrorEvent). An HTTP error status still
// completes with its body; transport failures, time-outs and truncated
// replies are IO errors (#2032). "app:/" and "app-storage:/" URLs name files
// inside the application and storage folders. A loader is held by
// shared_ptr: its completions are bound to it and dropped once it is gone.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/ByteArray.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Generation.h"
#include "platform/runtime/HttpClient.h"
#include "platform/runtime/URLRequest.h"

namespace platform {

class URLLoader : public EventDispatcher {
  PLATFORM_OBJECT(URLLoader)
 public:
  static constexpr int STREAM_ERROR = 2032;
  static constexpr int SECURITY_SANDBOX_ERROR = 2048;

  URLLoader() = default;
  ~URLLoader() override;

  // Starts loading; a load in progress is closed first.
  void load(const URLRequest& request);
  // Stops the current load; no further events come from it.
  void close();

  const ByteArrayRef& data() const { return data_; }
  double bytesLoaded() const { return bytesLoaded_; }
  double bytesTotal() const { return bytesTotal_; }
  bool isLoading() const { return httpId_ != 0 || posted_; }

  // The file path of a local URL (file://, a plain absolute path, app:/,
  // app-storage:/); none for other URLs, empty when the path is refused.
  [[nodiscard]] static std::optional<std::string> localPath(const std::string& url);

 private:
  void loadFile(const std::string& path, Generation::Ticket ticket);
  void fail(const char* type, int id, const std::string& text, const std::string& detail);

  ByteArrayRef data_;
  double bytesLoaded_ = 0;
  double bytesTotal_ = 0;
  HttpClient::Id httpId_ = 0;
  bool posted_ = false;  // a file read or an early failure waits on the run loop
  Generation generation_;
};

}  // namespace platform
