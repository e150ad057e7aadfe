/*
 * Turns plain picture names into file names under the application folder and loads them at the
 * fitting scale. The public methods check the name first, then go through load(); the resized
 * forms build on imageWithName.
 */
#include "shell/app/BundleImage.h"

#include "platform/runtime/AppDirs.h"

namespace kestrova::shell {

namespace {

platform::native::ImageRef load(const std::string& relative, double scale) {
  auto path = platform::AppDirs::resolve(platform::AppDirs::Folder::Application, relative);
  if (!path || path->empty()) return nullptr;
  return platform::native::Image::fromFile(path->string(), scale);
}

// A slash would lead into another folder, so such names are refused before a path is built.
bool plainName(const std::string& name) { return !name.empty() && name.find('/') == std::string::npos; }

}  // namespace

platform::native::ImageRef BundleImage::imageWithBundleName(const std::string& name) {
  if (!plainName(name)) return nullptr;
  return load(std::string(kBundleName) + "/" + name + ".png", 1);
}

platform::native::ImageRef BundleImage::imageWithName(const std::string& name) {
  if (!plainName(name)) return nullptr;
  if (auto doubled = load(name + "@2x.png", 2)) return doubled;
  return load(name + ".png", 1);
}

platform::native::ImageRef BundleImage::resizedImageWithName(const std::string& name) {
  return resizedImageWithName(name, 0.5, 0.5);
}

platform::native::ImageRef BundleImage::resizedImageWithName(const std::string& name, double left, double top) {
  auto image = imageWithName(name);
  if (!image) return nullptr;
  // A 25 x 40 image with 0.5 and 0.5 gets caps of 12 and 20.
  return image->stretchable(int(image->size().width * left), int(image->size().height * top));
}

}  // namespace kestrova::shell
