/*
 * Fetches one picture, decodes it and shows it as a child, reporting the outcome by event. load
 * starts a URLLoader whose events end in onLoaded or onFailed; loader_ is set only while a load
 * runs, and content_ only while a picture is held.
 */
#include "app/store/GridImage.h"

#include "platform/core/Callable.h"
#include "platform/runtime/Loader.h"
#include "platform/runtime/UrlOrigin.h"

namespace kestrova::app {

const platform::ClassInfo& GridImage::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<GridImage>("GridImage", &platform::classic::Sprite::staticClassInfo()).build();
  return info;
}

GridImage::GridImage() = default;

GridImage::~GridImage() {
  if (loader_) loader_->close();
}

bool GridImage::load(const std::string& url) {
  // The old picture goes even when the new URL is refused, and a refusal sends no event.
  unload();
  url_ = url;
  if (!platform::UrlOrigin::of(url)) return false;  // pictures come over http(s) only
  loader_ = std::make_shared<platform::URLLoader>();
  loader_->addEventListener("complete", platform::callable_mp(this, &GridImage::onLoaded));
  loader_->addEventListener("ioError", platform::callable_mp(this, &GridImage::onFailed));
  loader_->addEventListener("securityError", platform::callable_mp(this, &GridImage::onFailed));
  loader_->load(platform::URLRequest(url));
  return true;
}

void GridImage::unload() {
  if (loader_) {
    loader_->close();
    loader_.reset();
  }
  if (content_) {
    removeChild(content_);
    content_.reset();
  }
}

void GridImage::onLoaded(platform::Event&) {
  // Held in a local, the loader keeps its bytes alive for decoding while loader_ already reads as
  // idle.
  auto loader = std::move(loader_);
  if (!loader) return;
  const auto& bytes = loader->data();
  platform::BitmapDataRef picture =
      bytes ? platform::Loader::decode(bytes->data(), bytes->length()) : platform::BitmapDataRef();
  if (!picture) {
    platform::Event failed("ioError");
    dispatchEvent(failed);
    return;
  }
  content_ = std::make_shared<platform::classic::Bitmap>(picture, true);
  addChild(content_);
  // Sent after the child is in place, since HBox::onComplete scales content() at once.
  platform::Event done("complete");
  dispatchEvent(done);
}

void GridImage::onFailed(platform::Event&) {
  loader_.reset();
  platform::Event failed("ioError");
  dispatchEvent(failed);
}

}  // namespace kestrova::app
