#pragma once
// The runtime's stage: the top of the classic list, in stage pixels. It
// routes pointer samples to the classic objects first (dispatchPointer),
// holds the keyboard focus and the soft keyboard state.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/scene/TouchProcessor.h"
#include "platform/scene/classic/DisplayObjectContainer.h"

namespace platform::classic {

class TextField;

class Stage : public DisplayObjectContainer {
  PLATFORM_OBJECT(Stage)
 public:
  Stage(double width, double height, uint32_t color = 0xffffff);
  ~Stage() override;

  double stageWidth() const { return stageWidth_; }
  void setStageWidth(double w) { stageWidth_ = w; }
  double stageHeight() const { return stageHeight_; }
  void setStageHeight(double h) { stageHeight_ = h; }
  uint32_t color() const { return color_; }
  void setColor(uint32_t c) { color_ = c & 0xffffff; }
  // Settings kept as given ("TL", "noScale", "portrait", ...).
  const std::string& align() const { return align_; }
  void setAlign(const std::string& a) { align_ = a; }
  const std::string& scaleMode() const { return scaleMode_; }
  void setScaleMode(const std::string& m) { scaleMode_ = m; }
  const std::string& orientation() const { return orientation_; }
  void setOrientation(const std::string& o) { orientation_ = o; }
  bool autoOrients() const { return autoOrients_; }
  void setAutoOrients(bool v) { autoOrients_ = v; }

  // Keyboard focus: "focusOut" on the old object, "focusIn" on the new one.
  InteractiveObject* focus() const;
  void setFocus(InteractiveObject* obj);
  // Drops the focus when it lies under obj (obj leaving the stage).
  void forgetFocusUnder(DisplayObject* obj);

  // Soft keyboard: raised for a focused input field, lowered when it loses focus.
  void activateSoftKeyboard(TextField* field);
  bool isSoftKeyboardActive() const { return softKeyboard_; }
  int softKeyboardRequests() const { return softKeyboardRequests_; }

  // One pointer sample in stage pixels: touch events for every finger, mouse
  // events (and "click") for the primary one, focus changes on the primary
  // finger coming down. Returns false when a handler stopped the sample's
  // propagation (the scene graph then does not get it).
  bool dispatchPointer(const TouchSample& sample);

  // Hit test for pointers: the top-most enabled interactive object, else the stage.
  InteractiveObject* pointerTarget(double stageX, double stageY);

 private:
  double stageWidth_;
  double stageHeight_;
  uint32_t color_;
  std::string align_ = "";
  std::string scaleMode_ = "showAll";
  std::string orientation_ = "default";
  bool autoOrients_ = false;
  std::weak_ptr<Object> focus_;
  bool softKeyboard_ = false;
  int softKeyboardRequests_ = 0;
  int primaryId_ = -1;
  std::weak_ptr<Object> downTarget_;
};

using StageRef = std::shared_ptr<Stage>;

}  // namespace platform::classic
