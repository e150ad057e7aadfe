#pragma once
// The strip that shows an upload to the cloud storage service: a progress
// bar (progressView) stretched over the strip's height, with a 100-point
// label (label) centred over it. The strip has no background of its own and
// no behaviour beyond its construction; whoever shows it feeds the bar and
// takes the strip away. Build it with make(), which lays out its parts.

#include <memory>
#include <string>

#include "platform/native/Label.h"
#include "platform/native/ProgressView.h"
#include "platform/native/View.h"

namespace kestrova::shell {

class KSVQiniuProgressView : public platform::native::View {
 public:
  static constexpr double kLabelWidth = 100;

  explicit KSVQiniuProgressView(platform::native::Rect frame) : View(frame) {}

  // The strip with its bar (track and progress colours) and its text.
  static std::shared_ptr<KSVQiniuProgressView> initWithViewFrame(platform::native::Rect frame,
                                                                  platform::native::Color trackTintColor,
                                                                  platform::native::Color progressTintColor,
                                                                  const std::string& labelText);

  std::shared_ptr<platform::native::ProgressView> progressView;
  std::shared_ptr<platform::native::Label> label;
};

}  // namespace kestrova::shell
