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
//   - openStepWritable tells whether the buffers can be written as text;
//   - clear empties the buffers and forgets the open step (step 0 again).
//
// The open step owns its buffers: the statement buffer (_execStackTem), the
// open record (_execStepItemInfoTem: the stage the step starts from), the end
// record (_execStepItemSnapshotInfoTem: the stage it leaves), the step they
// were read from (mCurrentEditStep) and the operation the last confirm did.
// What it needs of its editor goes through an OpenStepHost, which outlives
// it; it hands out no callbacks.

#include <memory>
#include <string>

#include "engine/editor/OpenStepHost.h"
#include "engine/foundation/Logger.h"
#include "engine/model/JsonField.h"
#include "engine/player/ScriptItems.h"
#include "engine/player/StepItemInfo.h"
#include "platform/core/ByteArray.h"
#include "platform/core/Value.h"

namespace platform {
class Event;
}

namespace tarvine {

class MxBundle;
class MxCamera;
class MxPoint;
class MxScene;

class OpenStep {
 public:
  explicit OpenStep(OpenStepHost& host);
  OpenStep(const OpenStep&) = delete;
  OpenStep& operator=(const OpenStep&) = delete;

  // A statement (or a pattern to find statements) with these names.
  static PlayScriptItemRef statement(const Text& object, const Text& fun,
                                     const Text& property = std::nullopt);

  // The buffers.
  ScriptItems& statements() { return _execStackTem; }
  const ScriptItems& statements() const { return _execStackTem; }
  const std::shared_ptr<StepItemInfo>& openRecord() const { return _execStepItemInfoTem; }
  const std::shared_ptr<StepItemInfo>& endRecord() const { return _execStepItemSnapshotInfoTem; }
  // The step the buffers were read from (or the step count after a reset).
  int currentEditStep() const { return mCurrentEditStep; }
  // What the last confirm did (an Editor::OPERATION_FLAG_ value).
  int operationFlag() const { return _operationFlag; }
  // The closing statement of a film this editor writes.
  const PlayScriptItemRef& finalityItem() const { return _finalityItem; }
  // Empties the buffers and resets the step stack (the editor's
  // resetStepStack); no step is open and the open step index is 0.
  void clear();

  // Edits of the buffers.
  // The open record (or the end record) changed.
  void markUpdated() { _execStepItemInfoTem->status = StepItemInfo::STATUS_UPDATED; }
  void markEndUpdated() { _execStepItemSnapshotInfoTem->status = StepItemInfo::STATUS_UPDATED; }
  // The statement replaces the first one of its object, function and
  // property, or is appended (a copy) when there is none.
  void putStatement(const PlayScriptItem& item);
  // The first statement matching the pattern leaves the buffer; whether there was one.
  bool removeStatement(const PlayScriptItemRef& pattern);
  // The open record's entry of that character in the current scene, or null.
  std::shared_ptr<StepBundleInfo> startRecordOf(const Text& alias) const;

  // Reading and closing.
  bool isOpenStep(int index) const;
  void resetStepStack();
  void readStep(int _p);
  // Whether the buffers hold a step that confirm can write (they were read
  // from mCurrentEditStep, which is still there).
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
  OpenStepHost& host_;
  Logger logger_ = Logger::getLogger("Editor");
  ScriptItems _execStackTem;
  std::shared_ptr<StepItemInfo> _execStepItemInfoTem = std::make_shared<StepItemInfo>();
  std::shared_ptr<StepItemInfo> _execStepItemSnapshotInfoTem = std::make_shared<StepItemInfo>();
  PlayScriptItemRef _finalityItem;
  int mCurrentEditStep = 0;
  int _operationFlag = 0;
  // A step was read into the buffers and not closed since. After
  // construction, clear and resetStepStack no step is open, whatever
  // mCurrentEditStep says.
  bool stepOpen_ = false;
};

}  // namespace tarvine
