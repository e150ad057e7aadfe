/*
 * Loads a picture file and shows it on the native overlay, outside the view's own display tree.
 * initialize starts the load, the completion handler puts the bitmap on the overlay, and
 * updateDisplayList copies the view's position and layout size onto it. Because the bitmap is not
 * a child of the view, both dispose and the destructor have to take it off.
 */
#include "engine/widgets/LagreImageView.h"

#include <filesystem>

#include "engine/assets/NetworkManager.h"
#include "engine/layout/DimenManager.h"
#include "platform/scene/SceneGraph.h"

namespace tarvine {

const platform::ClassInfo& LagreImageView::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<LagreImageView>("LagreImageView", &ViewControl::staticClassInfo())
          .prop("textureName", &LagreImageView::textureName, &LagreImageView::setTextureName)
          .build();
  return info;
}

LagreImageView::LagreImageView() = default;

LagreImageView::~LagreImageView() {
  // Covers a view destroyed without dispose; after a dispose the bitmap has no parent and this
  // does nothing.
  if (_image && _image->parent()) _image->parent()->removeChild(_image.get());
}

void LagreImageView::setTextureName(const std::string& name) {
  if (name.empty() || name == _textureName) return;
  _textureName = name;
}

double LagreImageView::width() const { return _image ? _image->width() : 0; }
double LagreImageView::height() const { return _image ? _image->height() : 0; }

void LagreImageView::setWidth(double value) {
  if (!(value > 0) || value == layoutWidth_) return;
  // Saved and put back around storeWidth so that the stored layout width leaves the view's scale
  // as it was.
  double sx = scaleX();  // the view's own sprite is not scaled
  storeWidth(value);
  setScaleX(sx);
  layoutWidth_ = value;
  // The bitmap is not resized here but in updateDisplayList, so a size set before the picture
  // arrives is kept for it.
  invalidate(INVALIDATE_FLAG_RESIZE);
}

void LagreImageView::setHeight(double value) {
  if (!(value > 0) || value == layoutHeight_) return;
  double sy = scaleY();
  storeHeight(value);
  setScaleY(sy);
  layoutHeight_ = value;
  invalidate(INVALIDATE_FLAG_RESIZE);
}

void LagreImageView::initialize() {
  setExists(false);
  const auto& dimen = DimenManager::instance().nativeDimen();
  std::string folder = dimen ? dimen->assetsPath : std::string();
  std::string path = folder + std::string(1, std::filesystem::path::preferred_separator) + _textureName;
  NetworkManager::instance().loadUrl(
      path, platform::callable_mp(this, &LagreImageView::onLoaderProgressHandler),
      platform::callable_mp(this, &LagreImageView::onLoaderCompleteHandler), false);
}

void LagreImageView::onLoaderProgressHandler(double) {}

void LagreImageView::onLoaderCompleteHandler(const platform::Value& result) {
  auto bitmap = result.as<platform::classic::Bitmap>();
  // A result that is not a bitmap leaves the view non-existent. A load can also finish after
  // dispose, and adding the bitmap then would leave a picture on the overlay for a closed view.
  if (!bitmap || isDispose()) return;
  _image = bitmap;
  if (auto* graph = platform::SceneGraph::current()) graph->nativeOverlay()->addChild(_image);
  setExists(true);
}

void LagreImageView::updateDisplayList() {
  if (!_image) return;
  auto* p = parent();
  // The overlay does not follow the view's parent, so its offset is added by hand: a parent at 100
  // and a view at 20 put the picture at 120. Only the direct parent is counted.
  _image->setX((p ? p->x() : 0) + x());
  _image->setY((p ? p->y() : 0) + y());
  if (layoutWidth_ > 0 && layoutWidth_ != _image->width()) _image->setWidth(layoutWidth_);
  if (layoutHeight_ > 0 && layoutHeight_ != _image->height()) _image->setHeight(layoutHeight_);
}

void LagreImageView::dispose() {
  ViewControl::dispose();
  if (_image && _image->parent()) _image->parent()->removeChild(_image.get());
}

}  // namespace tarvine
