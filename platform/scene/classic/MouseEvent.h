#pragma once
// Pointer events of the classic list. Touch types ("touchBegin",
// "touchMove", "touchEnd") come for every finger; mouse types ("mouseDown",
// "mouseMove", "mouseUp", "click") for the primary finger only. All bubble.

#include "platform/core/EventDispatcher.h"

namespace platform::classic {

class MouseEvent : public Event {
  PLATFORM_OBJECT(MouseEvent)
 public:
  MouseEvent(std::string type, double stageX, double stageY, double localX, double localY, int touchPointID,
             bool isPrimary)
      : Event(std::move(type), true),
        stageX_(stageX),
        stageY_(stageY),
        localX_(localX),
        localY_(localY),
        touchPointID_(touchPointID),
        primary_(isPrimary) {}

  double stageX() const { return stageX_; }
  double stageY() const { return stageY_; }
  double localX() const { return localX_; }  // in the target's space
  double localY() const { return localY_; }
  int touchPointID() const { return touchPointID_; }
  bool isPrimaryTouchPoint() const { return primary_; }

 private:
  double stageX_, stageY_, localX_, localY_;
  int touchPointID_;
  bool primary_;
};

// "textInput": sent (bubbling, cancelable with preventDefault) before typed
// text goes into an input field.
class TextEvent : public Event {
  PLATFORM_OBJECT(TextEvent)
 public:
  TextEvent(std::string type, std::string text)
      : Event(std::move(type), true, Value(text)), text_(std::move(text)) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace platform::classic
