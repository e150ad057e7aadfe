#pragma once
// Where the shell's views get their pictures: the images of the
// application folder ("name.png", or "name@2x.png" at two pixels a point)
// and those of its resource bundle "KestrovaBundle.bundle" ("name.png",
// one pixel a point). A name that has no picture (or would leave the
// folder) gives none; callers then show nothing. Nothing is cached.

#include <string>

#include "platform/native/Image.h"

namespace kestrova::shell {

class BundleImage {
 public:
  static constexpr const char* kBundleName = "KestrovaBundle.bundle";

  BundleImage() = delete;

  static platform::native::ImageRef imageWithBundleName(const std::string& name);
  static platform::native::ImageRef imageWithName(const std::string& name);
  // imageWithName made stretchable, caps at half its width and height.
  static platform::native::ImageRef resizedImageWithName(const std::string& name);
  // Caps of (width x left) and (height x top), cut to whole points.
  static platform::native::ImageRef resizedImageWithName(const std::string& name, double left, double top);
};

}  // namespace kestrova::shell
