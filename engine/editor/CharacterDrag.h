#pragma once
// The editor's character drag: moving and scaling a character on the stage
// with a finger or two, and the drag clone, and the finished move written
// into the open step.
//
// Contract:
//   - while a character is dragged or pinched it is drawn without its
//     perspective shift and marked dragging; the end takes the shift back
//     out of its position;
//   - a finished move of a character whose open step makes it walk sets the
//     walk's target (the character goes back to its start and walks there);
//     of one playing a final action in place, its start place; of one
//     playing nothing final, its place in the open record; each is announced
//     as an edit and selects the character ("selected.touch");
//   - the drag clone is a half-transparent copy of a walking character at
//     its start place; dragging it (showCloneBundle, onBundleClonePanEnd,
//     moveBundleA) moves where the walk starts, and a camera following the
//     character is recorded to follow it there.
//
// Owned by its Editor; it works on the editor's open step, which it is
// given, and needs of the editor only its CharacterDragHost (both outlive
// it). The clone's zoom hook it installs comes from the host, bound weakly to
// the editor.

#include <memory>

#include "engine/editor/CharacterDragHost.h"
#include "platform/core/Value.h"
#include "platform/runtime/Point.h"
#include "platform/scene/Touch.h"

namespace tarvine {

class MxBundle;
class OpenStep;
class MxPoint;
class StepBundleInfo;

class CharacterDrag {
 public:
  CharacterDrag(CharacterDragHost& host, OpenStep& openStep) : host_(host), openStep_(openStep) {}
  CharacterDrag(const CharacterDrag&) = delete;
  CharacterDrag& operator=(const CharacterDrag&) = delete;

  void onBundlePanBegan(const platform::TouchRef& touch, const std::shared_ptr<MxBundle>& character);
  void onBundlePanChanged(const platform::TouchRef& touch, const std::shared_ptr<MxBundle>& character);
  void onBundlePanEnded(const platform::TouchRef& touch, const std::shared_ptr<MxBundle>& character);
  void onBundlePinchBegan(const std::shared_ptr<MxBundle>& character);
  void onBundlePinchChanged(const std::shared_ptr<MxBundle>& character, const platform::Point& l, double r,
                            const platform::Point& o);
  void onBundlePinchEnded(const std::shared_ptr<MxBundle>& character);
  // Writes a finished move of the character into the open step.
  void onBundlePanEnd(const std::shared_ptr<MxBundle>& character);

  void showCloneBundle(const std::shared_ptr<MxBundle>& character);
  void onBundleClonePanEnd(const std::shared_ptr<MxBundle>& clone);
  void moveBundleA(const std::shared_ptr<MxBundle>& character, const MxPoint& point);

 private:
  void cameraFollowsWalk(const platform::Value& target, const StepBundleInfo& r);

  CharacterDragHost& host_;
  OpenStep& openStep_;
};

}  // namespace tarvine
