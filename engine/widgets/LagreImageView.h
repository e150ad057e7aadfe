#pragma once
// A large picture (layout element "LagreImage"): the file named by
// textureName in the screen profile's assets folder, loaded through the
// request queue and shown as a bitmap on the scene graph's native overlay
// where the view lies. Until the picture has arrived the view does not
// exist for hit tests and group layouts; a picture that cannot be loaded
// leaves it so.

#include <memory>
#include <string>

#include "engine/layout/ViewControl.h"
#include "platform/scene/classic/Bitmap.h"

namespace tarvine {

class LagreImageView : public ViewControl {
  PLATFORM_OBJECT(LagreImageView)
 public:
  LagreImageView();
  ~LagreImageView() override;

  // Also takes the picture off the overlay.
  void dispose() override;
  // The picture's size (0 before it has arrived); setting keeps a layout
  // size for the picture and asks for a relayout.
  double width() const override;
  void setWidth(double value) override;
  double height() const override;
  void setHeight(double value) override;
  // Starts loading the picture (read once, here).
  void initialize() override;
  void updateDisplayList() override;

  virtual void onLoaderProgressHandler(double fraction);
  virtual void onLoaderCompleteHandler(const platform::Value& result);

  const std::string& textureName() const { return _textureName; }
  // Empty (null) or the current name is ignored.
  void setTextureName(const std::string& name);

  const platform::classic::BitmapRef& image() const { return _image; }

 private:
  platform::classic::BitmapRef _image;
  std::string _textureName;
  double layoutWidth_ = 0;
  double layoutHeight_ = 0;
};

using LagreImageViewRef = std::shared_ptr<LagreImageView>;

}  // namespace tarvine
