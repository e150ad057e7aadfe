#pragma once
// One picture cell of an image grid on the classic display list: loads the
// picture at a URL itself (no request queue, no cache) and shows it as a
// bitmap child once decoded. Only http(s) URLs are fetched; any other text
// (a local path, "file:", "app:", empty) leaves the cell empty. Sends
// "complete" when the picture is shown and "ioError" when the load or the
// decoding fails (the cell then stays empty). Made with std::make_shared;
// load() binds the loader's events to the cell, so a cell that is dropped
// hears nothing more.

#include <memory>
#include <string>

#include "platform/runtime/URLLoader.h"
#include "platform/scene/classic/Bitmap.h"
#include "platform/scene/classic/Sprite.h"

namespace kestrova::app {

class GridImage : public platform::classic::Sprite {
  PLATFORM_OBJECT(GridImage)
 public:
  GridImage();
  ~GridImage() override;

  // Starts loading url; a load in progress is closed. Answers whether a load started.
  bool load(const std::string& url);
  // Stops loading and drops the picture.
  void unload();

  const std::string& url() const { return url_; }
  // The shown picture's bitmap, or null.
  const platform::classic::BitmapRef& content() const { return content_; }

 private:
  void onLoaded(platform::Event& e);
  void onFailed(platform::Event& e);

  std::string url_;
  std::shared_ptr<platform::URLLoader> loader_;
  platform::classic::BitmapRef content_;
};

using GridImageRef = std::shared_ptr<GridImage>;

}  // namespace kestrova::app
