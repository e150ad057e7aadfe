#pragma once
// The editor's open step: the one step read into the edit buffers, what the
// stage's changes write into it, and its closing into the film.
//
// Contract:
//   - readStep copies a step's record into the open record, the next step's
//     record (or its own, for the last step) into the end record, and the
//     step's statements into the statement buffer; from then on the step is
//     open (isOpenStep) until resetStepStack, and a step added later at the
//     same index is played from the film, not from the buffers;
//   - confirm writes the buffers into the step they were read from (found by
//     its record's alias), never into the step the player shows now; buffers
//     that belong to no step of the film are not written;
//   - every stage change (move, scale, facing, drop, reset, camera move)
//     marks the open record updated, refreshes the end record and announces
//     an edit through the editor; the snapshot writers change only the end
//     record and announce nothing;
//   - openStepWritable tells whether the buffers can be written as text.
//
// Owned by its Editor (the buffers themselves are the editor's named fields)
// and used only while the editor lives; it hands out no callbacks.

#include <memory>
#include <string>

#include "engine/model/JsonField.h"
#include "engine/player/ScriptItems.h"
#include "engine/player/StepItemInfo.h"
#include "platform/core/ByteArray.h"
#include "platform/core/Value.h"

namespace platform {
class Event;
}

namespace tarvine {

class Editor;
class MxBundle;
class MxCamera;
class MxPoint;
class MxScene;

class OpenStep {
 public:
  explicit OpenStep(Editor& editor) : editor_(editor) {}
  OpenStep(const OpenStep&) = delete;
  OpenStep& operator=(const OpenStep&) = delete;

  // Reading and closing.
  bool isOpenStep(int index) const;
  void resetStepStack();
  void readStep(int _p);
  // Whether the buffers hold a step that confirm can write (they were read
  // from the editor's mCurrentEditStep, which is still there).
  bool buffersMatchOpenStep() const;
  void confirm();
  bool openStepWritable() const;

  // What the open step holds.
  double currentStepTemDealy() const;
  platform::Value getCurStepActionsByAlias(const std::string& alias) const;
  platform::ByteArrayRef getCurStepSoundByAlias(const std::string& alias) const;
  // The open step as it plays: its start stage from the open record, then its statements.
  std::shared_ptr<ScriptItems> getStepStack() const;

  // Snapshots into the end record.
  std::shared_ptr<StepBundleInfo> makeBundleRecord(const std::shared_ptr<MxBundle>& bundle) const;
  std::shared_ptr<StepBundleInfo> bundleRecord(const std::shared_ptr<MxBundle>& bundle) const;
  void appendBundleSnapshot(const std::shared_ptr<MxBundle>& bundle);
  void deleteBundleSnapshot(const std::shared_ptr<MxBundle>& bundle);
  void updateBundleSnapshot(const std::shared_ptr<MxBundle>& bundle);
  void updateBundleSnapshotPoint(const std::shared_ptr<MxBundle>& bundle, const MxPoint& point);
  void updateBundleSnapshotAnim(const std::shared_ptr<MxBundle>& bundle, const platform::Value& animArg,
                                bool isMain);
  void updateSceneSnapshot(const std::shared_ptr<MxScene>& s);
  void updateCameraSnapshot(const std::shared_ptr<MxCamera>& camera);

  // Stage changes written into the open step.
  void onBundleScale(const std::shared_ptr<MxBundle>& b);
  void onBundleMoved(const std::shared_ptr<MxBundle>& b);
  void onCameraMoved();
  void onBundleFacing(platform::Event& e);
  void dropBundle(const std::shared_ptr<MxBundle>& bundle);
  void resetBundle(const std::shared_ptr<MxBundle>& bundle);
  // Moves the camera at once back to the open step's camera move, or else to
  // the open record's start place.
  void putCameraBack();
  // The open step's "Camera" "follow" statement naming that alias is removed.
  void removeFollowOf(const Text& alias);

 private:
  Editor& editor_;
  // A step was read into the buffers and not closed since. After
  // construction, clear and resetStepStack no step is open, whatever the
  // editor's mCurrentEditStep says.
  bool stepOpen_ = false;
};

}  // namespace tarvine
