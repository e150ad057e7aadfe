#pragma once
// A push button: a skin stretched to its size and a centred label. Its
// measured size is the label plus paddings, at least the skin's own size
// when it was set, and at least its minimum size. It takes touches over its
// touch area (see Control); a finger lifted inside it dispatches
// "triggered".

#include <string>

#include "platform/scene/TextField.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextFormat.h"

namespace platform::ui {

class Button : public Control {
  PLATFORM_OBJECT(Button)
 public:
  static constexpr const char* TRIGGERED = "triggered";

  Button();
  ~Button() override;

  const char* styleKey() const override { return "Button"; }

  const std::string& label() const { return label_; }
  void setLabel(const std::string& l);
  const TextFormat& labelTextFormat() const { return labelFormat_; }
  void setLabelTextFormat(const TextFormat& f);
  // The skin; its size when set is the button's smallest measured size.
  const DisplayObjectRef& defaultSkin() const { return defaultSkin_; }
  void setDefaultSkin(DisplayObjectRef skin);

  double paddingTop() const { return paddingTop_; }
  double paddingRight() const { return paddingRight_; }
  double paddingBottom() const { return paddingBottom_; }
  double paddingLeft() const { return paddingLeft_; }
  void setPadding(double v);
  void setPaddings(double top, double right, double bottom, double left);
  double gap() const { return gap_; }
  void setGap(double v) { gap_ = v; }
  double minGap() const { return minGap_; }
  void setMinGap(double v) { minGap_ = v; }

  DisplayObject* hitTest(const Point& localPoint, bool forTouch = false) override;

  const TextFieldRef& labelField() const { return labelField_; }

 protected:
  void draw() override;
  virtual void trigger();

 private:
  void onTouch(Event& e);

  std::string label_;
  TextFormat labelFormat_;
  DisplayObjectRef defaultSkin_;
  double skinWidth_ = 0, skinHeight_ = 0;
  TextFieldRef labelField_;
  double paddingTop_ = 0, paddingRight_ = 0, paddingBottom_ = 0, paddingLeft_ = 0;
  double gap_ = 0, minGap_ = 0;
};

using ButtonRef = std::shared_ptr<Button>;

}  // namespace platform::ui
