#pragma once
// Opens the share sheet for a share record (the share API's "result"): the
// share SDK's shared share data gets each target's title and link (WeChat
// chat and QQ the title "<author>的作品", every target the share page) and a
// video link resource; the film's thumbnail is fetched without blocking the
// main thread (an unreachable or undecodable one, or none, gives no image);
// then the sheet is presented over the screen with the share SDK's app key,
// the description and the targets "wxsession", "wxtimeline", "qzone",
// "sina", "qq". Nothing follows what the person does on the sheet. The
// presentation is bound to the screen: when it is gone before the
// thumbnail arrives, no sheet is shown.

#include "platform/core/Value.h"
#include "platform/native/ViewController.h"
#include "shell/app/shareModel.h"

namespace kestrova::shell {

class ShareSheet {
 public:
  static constexpr double kThumbnailMaxBytes = 8 * 1024 * 1024;
  static constexpr double kThumbnailTimeoutMs = 30000;

  ShareSheet() = delete;

  static void open(const platform::Value& result, const platform::native::ViewControllerRef& forward);
  // The same from the record already read (the page actions' share API answer).
  static void open(const std::shared_ptr<shareModel>& record, const platform::native::ViewControllerRef& forward);
};

}  // namespace kestrova::shell
