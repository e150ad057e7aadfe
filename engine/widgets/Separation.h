#pragma once
// A caption on a faint horizontal line, drawn on the native display list
// when it first reaches the stage: the line runs across the width between
// the two paddings, and a filled box in bgColor holds the centred caption
// over it.

#include <cstdint>
#include <string>

#include "platform/scene/classic/Sprite.h"
#include "platform/scene/classic/TextField.h"

namespace tarvine {

class Separation : public platform::classic::Sprite {
  PLATFORM_OBJECT(Separation)
 public:
  Separation(double targetWidth, double targetHeight, double paddingLeft, double paddingRight, std::string text,
             uint32_t bgColor);
  ~Separation() override;

  const platform::classic::TextFieldRef& textField() const { return textField_; }

 private:
  void onAdded(platform::Event& e);

  uint32_t bgColor;
  std::string text;
  double targetWidth, targetHeight, paddingLeft, paddingRight;
  platform::classic::TextFieldRef textField_;
};

using SeparationRef = std::shared_ptr<Separation>;

}  // namespace tarvine
