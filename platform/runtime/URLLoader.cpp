/*
 * Sorts a request into a file read, an HTTP transfer or an early error, and reports the outcome
 * through events sent from the run loop. load() closes the previous load and takes a fresh ticket
 * from generation_; posted callbacks and HTTP handlers carry that ticket and return at once when
 * it is no longer current. httpId_ and posted_ mark which kind of work is pending. Both are
 * cleared before a final event goes out, so a listener can start the next load from inside its
 * callback.
 */
#include "platform/runtime/URLLoader.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/core/RunLoop.h"
#include "platform/runtime/AppDirs.h"
#include "platform/runtime/ErrorEvent.h"
#include "platform/runtime/HTTPStatusEvent.h"
#include "platform/runtime/ProgressEvent.h"
#include "platform/core/MethodBind.h"

namespace platform {

namespace {
// Turns %XX into the byte it names, so "a%20b" becomes "a b". A "%" without two hex digits after
// it, as in "50%" or "%zz", is copied unchanged, and "+" is not turned into a space.
std::string percentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
      // Skips the two digits; the loop's own step passes the "%".
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

bool startsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}
}  // namespace

// Built once, on the first call. "data" reads as null until a load has completed.
const ClassInfo& URLLoader::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<URLLoader>("URLLoader", &EventDispatcher::staticClassInfo())
          .custom("data", [](const URLLoader& l) { return l.data() ? Value(l.data()) : Value(nullptr); })
          .custom("bytesLoaded", [](const URLLoader& l) { return Value(l.bytesLoaded()); })
          .custom("bytesTotal", [](const URLLoader& l) { return Value(l.bytesTotal()); })
          .method("close", platform::bindMethod(&URLLoader::close))
          .build();
  return info;
}

URLLoader::~URLLoader() {
  // Only a transfer needs cancelling here, because callbacks posted to the run loop are bound to
  // the loader.
  if (httpId_) HttpClient::instance().cancel(httpId_);
}

// The result has three states that load() tells apart: a path to read, an empty string for a local
// URL that is refused, and nullopt for a URL that is not local.
std::optional<std::string> URLLoader::localPath(const std::string& url) {
  // Application folders: resolved inside their folder or refused.
  for (auto [scheme, folder] : {std::pair{"app:/", AppDirs::Folder::Application},
                                std::pair{"app-storage:/", AppDirs::Folder::Storage}}) {
    if (startsWith(url, scheme)) {
      // Decoding comes before resolving, so that "app:/%2e%2e/x" is judged as "../x" and an
      // escaped step upwards meets the same folder check as a plain one.
      auto path = AppDirs::resolve(folder, percentDecode(url.substr(std::strlen(scheme))));
      return path ? path->string() : std::string();
    }
  }
  if (startsWith(url, "file://")) {
    std::string rest = url.substr(7);
    // Drops the nine letters of the host but keeps the slash: "localhost/tmp/a" becomes "/tmp/a".
    // Another host leaves no leading slash and is refused below.
    if (startsWith(rest, "localhost/")) rest = rest.substr(9);
    return startsWith(rest, "/") ? percentDecode(rest) : std::string();
  }
  // A plain path is no URL, so a "%" in it is part of the file name and is not decoded.
  if (startsWith(url, "/")) return url;
  return std::nullopt;
}

void URLLoader::close() {
  if (httpId_) HttpClient::instance().cancel(httpId_);
  httpId_ = 0;
  posted_ = false;
  // A callback already posted stays queued; losing its ticket is what keeps it silent when it
  // runs.
  generation_.drop();
}

void URLLoader::fail(const char* type, int id, const std::string& text, const std::string& detail) {
  ErrorEvent e(type, text, id, detail);
  dispatchEvent(e);
}

void URLLoader::load(const URLRequest& request) {
  // Must come before the ticket is taken, since close() drops the current one.
  close();
  data_.reset();
  bytesLoaded_ = bytesTotal_ = 0;
  const Generation::Ticket ticket = generation_.take();
  // Every completion is bound to the loader (dropped once it is gone; it keeps
  // the loader alive while its listeners run) and checks that its load is
  // still the current one.
  // Failures found before anything is sent still arrive asynchronously.
  auto failLater = [this, ticket](const char* type, int id, std::string text, std::string detail) {
    posted_ = true;
    RunLoop::main().post(callable_fn<void()>(this, [this, ticket, type, id, text, detail] {
      if (!generation_.isCurrent(ticket)) return;
      // Cleared before the event, because a listener may call load() and set the flag again for
      // its own work.
      posted_ = false;
      fail(type, id, text, detail);
    }));
  };

  const std::string& url = request.url;
  std::string streamError = "Error #2032: Stream Error. URL: " + url;
  // Checked ahead of the kind of URL, so an invalid header also fails a local file load.
  for (const auto& h : request.requestHeaders) {
    if (!h.isValid()) {
      failLater(ErrorEvent::IO_ERROR, STREAM_ERROR, streamError, "invalid request header '" + h.name + "'");
      return;
    }
  }
  std::optional<std::string> local = localPath(url);
  if (local && local->empty()) {
    failLater(ErrorEvent::IO_ERROR, STREAM_ERROR, streamError, "path outside its folder");
    return;
  }
  if (local) {
    // The callback runs after load() has returned, so it owns a copy of the path.
    std::string path = *local;
    posted_ = true;
    RunLoop::main().post(callable_fn<void()>(this, [this, path, ticket] {
      if (!generation_.isCurrent(ticket)) return;
      loadFile(path, ticket);
    }));
    return;
  }
  if (!startsWith(url, "http://") && !startsWith(url, "https://")) {
    failLater(ErrorEvent::SECURITY_ERROR, SECURITY_SANDBOX_ERROR,
              "Error #2048: Security sandbox violation: cannot load data from " + url + ".",
              "scheme not allowed");
    return;
  }

  using Headers = std::vector<URLRequestHeader>;
  HttpClient::Handlers h;
  h.onStatus = callable_fn<void(int, const Headers&, const std::string&)>(
      this, [this, ticket](int status, const Headers& headers, const std::string& responseUrl) {
        if (!generation_.isCurrent(ticket)) return;
        HTTPStatusEvent e(HTTPStatusEvent::HTTP_RESPONSE_STATUS, status, headers, responseUrl);
        dispatchEvent(e);
      });
  h.onProgress = callable_fn<void(size_t, size_t)>(this, [this, ticket](size_t loaded, size_t total) {
    if (!generation_.isCurrent(ticket)) return;
    bytesLoaded_ = static_cast<double>(loaded);
    bytesTotal_ = static_cast<double>(total);
    ProgressEvent e(ProgressEvent::PROGRESS, bytesLoaded_, bytesTotal_);
    dispatchEvent(e);
  });
  h.onDone = callable_fn<void(bool, std::vector<uint8_t>&&, const std::string&)>(
      this, [this, ticket, streamError](bool ok, std::vector<uint8_t>&& body, const std::string& reason) {
        if (!generation_.isCurrent(ticket)) return;
        // The transfer has ended, so its id is forgotten before listeners run; clearing it
        // afterwards would wipe the id of a load started by one of them.
        httpId_ = 0;
        if (!ok) {
          fail(ErrorEvent::IO_ERROR, STREAM_ERROR, streamError, reason);
          return;
        }
        data_ = std::make_shared<ByteArray>(std::move(body));
        bytesLoaded_ = static_cast<double>(data_->length());
        // Raises a total that was unknown or too small: a total of 0 with a 500-byte body becomes
        // 500. A larger total is left as it was.
        if (bytesTotal_ < bytesLoaded_) bytesTotal_ = bytesLoaded_;
        Event e("complete");
        dispatchEvent(e);
      });
  httpId_ = HttpClient::instance().start(request, std::move(h));
}

void URLLoader::loadFile(const std::string& path, Generation::Ticket ticket) {
  posted_ = false;
  std::error_code ec;
  std::ifstream in;
  // The error_code form reports a missing path as false instead of throwing, and the check keeps
  // directories from being opened as files.
  if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    fail(ErrorEvent::IO_ERROR, STREAM_ERROR, "Error #2032: Stream Error. URL: " + path, "cannot open file");
    return;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    fail(ErrorEvent::IO_ERROR, STREAM_ERROR, "Error #2032: Stream Error. URL: " + path, "read failed");
    return;
  }
  auto total = static_cast<double>(bytes.size());
  // An empty file is no error: it reports progress 0 of 0 and completes with an empty array.
  bytesLoaded_ = bytesTotal_ = total;
  ProgressEvent p(ProgressEvent::PROGRESS, total, total);
  dispatchEvent(p);
  if (!generation_.isCurrent(ticket)) return;  // closed or reloaded by a listener
  // Set only after the progress event, so data() is still null while progress listeners run.
  data_ = std::make_shared<ByteArray>(std::move(bytes));
  Event e("complete");
  dispatchEvent(e);
}

}  // namespace platform
