/*
 * Turns the site's reply into the share SDK's data and then shows the sheet of share targets. The
 * link and titles go into the SDK's shared data first; the text and an optional thumbnail are
 * passed when the sheet is presented. The sheet appears after open() has returned, either from the
 * run loop or once the thumbnail request is done.
 */
#include "shell/share/ShareSheet.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/runtime/HttpClient.h"
#include "platform/runtime/JPEGCodec.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/runtime/URLRequest.h"
#include "platform/sdk/ServiceSettings.h"
#include "platform/sdk/ShareSDK.h"
#include "shell/app/shareModel.h"

namespace kestrova::shell {

using platform::sdk::ShareSDK;

namespace {

// Bytes without a PNG signature are tried as JPEG. Empty input or a decoder that throws gives
// null, which callers take as "no picture" and not as an error.
platform::native::ImageRef decodePicture(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return nullptr;
  platform::BitmapDataRef pixels;
  try {
    pixels = platform::PNGCodec::isPNG(bytes.data(), bytes.size())
                 ? platform::PNGCodec::decode(bytes.data(), bytes.size())
                 : platform::JPEGCodec::decode(bytes.data(), bytes.size());
  } catch (const std::exception&) {
    pixels = nullptr;
  }
  return pixels ? std::make_shared<platform::native::Image>(pixels) : nullptr;
}

void present(platform::native::ViewController& forward, const std::string& text, platform::native::ImageRef image) {
  auto& sdk = ShareSDK::shared();
  sdk.presentSnsIconSheetView(forward.view(), platform::sdk::ServiceSettings::shared().shareAppKey, text,
                              std::move(image),
                              {ShareSDK::WX_SESSION, ShareSDK::WX_TIMELINE, ShareSDK::QZONE, ShareSDK::SINA,
                               ShareSDK::QQ});
}

}  // namespace

void ShareSheet::open(const platform::Value& result, const platform::native::ViewControllerRef& forward) {
  open(shareModel::modelWithDictionary(result), forward);
}

void ShareSheet::open(const std::shared_ptr<shareModel>& record, const platform::native::ViewControllerRef& forward) {
  // Leaves the SDK's shared data as it was.
  if (!record) return;
  const std::string author = record->author.value_or("");
  const std::string link = record->share_url.value_or("");
  // An author "A" gives "A的作品"; without an author only "的作品" remains.
  const std::string title = author + "的作品";

  // This data is shared by the whole process, so each opening overwrites the entries of the one
  // before. The two feed targets, WX_TIMELINE and QZONE, get an empty title and only the link.
  auto& data = ShareSDK::shared().shareData();
  data.targets[ShareSDK::WX_SESSION] = {title, link};
  data.targets[ShareSDK::WX_TIMELINE] = {"", link};
  data.targets[ShareSDK::QQ] = {title, link};
  data.targets[ShareSDK::QZONE] = {"", link};
  data.urlResource = {ShareSDK::URL_RESOURCE_VIDEO, link};

  // Without a screen the share data is still filled in, but no sheet is shown.
  if (!forward) return;
  const std::string text = record->MyDescription.value_or("");
  const std::string thumb = record->anim && record->anim->thumb ? *record->anim->thumb : "";
  auto* screen = forward.get();
  // rfind with position 0 tests for a prefix. An empty or relative address such as "thumbs/a.jpg"
  // therefore goes without a picture.
  if (thumb.rfind("http://", 0) != 0 && thumb.rfind("https://", 0) != 0) {
    platform::RunLoop::main().post(platform::callable_fn<void()>(screen, [screen, text] {
      present(*screen, text, nullptr);
    }));
    return;
  }
  platform::URLRequest request(thumb);
  // Both limits matter because the sheet waits for this request: they bound how much is loaded and
  // how long the person waits.
  request.maxReplySize = kThumbnailMaxBytes;
  request.totalTimeout = kThumbnailTimeoutMs;
  platform::HttpClient::Handlers handlers;
  // Shared by the two handlers. It starts at 0, so a request that ends without a status does not
  // count as good.
  auto status = std::make_shared<int>(0);
  handlers.onStatus = [status](int code, const std::vector<platform::URLRequestHeader>&, const std::string&) {
    *status = code;
  };
  // Bound to the screen: the sheet is shown only while it lives.
  handlers.onDone = platform::callable_fn<void(bool, std::vector<uint8_t>&&, const std::string&)>(
      screen, [screen, text, status](bool ok, std::vector<uint8_t>&& body, const std::string&) {
        // A 404 also arrives with a body, so the status must be checked before decoding it.
        bool good = ok && *status >= 200 && *status < 300;
        // A failed download or an undecodable picture costs only the picture; the sheet is shown
        // all the same.
        present(*screen, text, good ? decodePicture(body) : nullptr);
      });
  platform::HttpClient::instance().start(request, std::move(handlers));
}

}  // namespace kestrova::shell
