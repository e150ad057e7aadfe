#pragma once
// The record of one GET of the request queue (WRTRequestManager's
// addRequestWithURL): its URL (also its key in the queue), whom to tell of
// the outcome and how (finished / failed, each bound weakly to its target,
// so a target that is gone is not told), and the raw reply bytes, set on
// success before `finished` runs. requestHttpURL sends the GET: a status of
// 200-299 is success, with no look at the content type; anything else, and
// every transport error, is failure, logged (without the URL) after the
// target was told. The record stays in the queue's running table until the
// target removes it.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Callable.h"

namespace kestrova::shell {

class WRTRequest : public std::enable_shared_from_this<WRTRequest> {
 public:
  using Handler = platform::Callable<void(const std::shared_ptr<WRTRequest>&)>;

  std::string url;
  Handler finished;
  Handler failed;
  bool isCache = false;             // carried, never set or read
  std::optional<std::string> data;  // the reply bytes, once succeeded

  void requestHttpURL();
  bool isRunning() const { return running_; }

 private:
  bool running_ = false;
};

}  // namespace kestrova::shell
