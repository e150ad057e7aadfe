/*
 * Gathers event names as text constants, so that code sending an event and code waiting for it can
 * share one spelling. The gesture names take their values from TouchEventType, and the rest are
 * literals of this class. Names should be compared as text, since equal literals are not bound to
 * share an address. Case counts too: most values start in lower case, but "AnimWaitRun" does not.
 */
#pragma once
// Names of the engine's own events (the gesture names are those of TouchEventType).

#include "engine/foundation/TouchEventType.h"

namespace tarvine {

class EventType {
 public:
  // From here to TYPE_TAPHOLD each constant copies the TouchEventType pointer, so a change of text
  // there carries over to this class.
  static constexpr const char* TYPE_TAP = TouchEventType::TYPE_TAP;
  static constexpr const char* TYPE_HOVER = TouchEventType::TYPE_HOVER;
  static constexpr const char* TYPE_DOUBLE_TAP = TouchEventType::TYPE_DOUBLE_TAP;
  static constexpr const char* TYPE_HOLD = TouchEventType::TYPE_HOLD;
  static constexpr const char* TYPE_PAN_BEGAN = TouchEventType::TYPE_PAN_BEGAN;
  static constexpr const char* TYPE_PAN_CHANGED = TouchEventType::TYPE_PAN_CHANGED;
  static constexpr const char* TYPE_PAN_ENDED = TouchEventType::TYPE_PAN_ENDED;
  static constexpr const char* TYPE_SWIPE = TouchEventType::TYPE_SWIPE;
  static constexpr const char* TYPE_PINCH = TouchEventType::TYPE_PINCH;
  static constexpr const char* TYPE_ROTATE = TouchEventType::TYPE_ROTATE;
  static constexpr const char* TYPE_TAPHOLD = TouchEventType::TYPE_TAPHOLD;
  static constexpr const char* TYPE_ZOOM = "zoom";
  static constexpr const char* TYPE_SCALE = "scale";
  static constexpr const char* TYPE_INIT = "init";
  static constexpr const char* TYPE_FACING = "facing";
  static constexpr const char* TYPE_COMPLETE = "complete";
  static constexpr const char* TYPE_RESIZE = "resize";
  static constexpr const char* TYPE_DISPLAYED = "displayed";
  static constexpr const char* TYPE_NOTIFY = "notify";
  // Also the beginning of the five "transform.control." names below, so only a comparison of the
  // whole text tells this event from them.
  static constexpr const char* TYPE_TRANSFORM = "transform";
  static constexpr const char* TYPE_TRANSFORM_CONTROL_RESET = "transform.control.reset";
  static constexpr const char* TYPE_TRANSFORM_CONTROL_REVERSE = "transform.control.reverse";
  static constexpr const char* TYPE_TRANSFORM_CONTROL_LEVEL = "transform.control.level";
  static constexpr const char* TYPE_TRANSFORM_CONTROL_CHANGE = "transform.control.change";
  static constexpr const char* TYPE_TRANSFORM_CONTROL_PEG = "transform.control.peg";
  static constexpr const char* TYPE_ANIM_COMPLETE = "animComplete";
  static constexpr const char* TYPE_RUNTIME_REGISTER = "runtimeRegister";
  static constexpr const char* TYPE_ANIM_FINAL_EDITOR = "animFinaleDditor";
  static constexpr const char* TYPE_ANIM_FINAL_PLAYER = "animFinalePlayer";
  static constexpr const char* TYPE_ANIM_WAIT_RUN = "AnimWaitRun";
};

}  // namespace tarvine
