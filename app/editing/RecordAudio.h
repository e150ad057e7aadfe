#pragma once
// Records a voice-over through the native recorder while the editor plays a
// range of steps, and splices it into the film's dub track at the film time
// of those steps. One per process (instance(), made on first use; a second
// construction throws "Single instance"). The native recorder is set up once,
// at construction, to write "__tmp_record" in the cache folder on iOS and in
// the storage folder elsewhere.
//
// States (RecordAudioState): NONE -> start -> RECORDING -> stop -> PREPARE
// -> start again, or preview -> PREVIEW -> stopPreview -> PREPARE. A refused
// start changes nothing; quit and clear leave PREPARE and NONE as they are.
//
// The splice (makeSound, times in film seconds, t0/t1 the start of the
// first recorded step and the end of the last): the old dub up to t0 (or
// what there is of it, padded with silence), the new recording over
// [t0, t1), then the old dub after t1. A recording shorter than t1 - t0 is
// padded with silence to that length, so the old dub after t1 keeps its
// film times. The new dub goes into the editor's assets under a new "A0" id
// and stays pending in the editor until it saves.
//
// Failures: a native recorder that cannot start refuses start (logged); a
// recording whose file could not be completed, a missing or empty file, a
// range of no film time or a join that made nothing leave the dub unchanged
// (logged as errors; lastError() tells the last one); the completion
// callback still runs; nothing the splice throws reaches the editor. When
// play stops while recording, the recording ends on the next turn, and if
// the editor was cleared by then (its screen closing), with its file
// completed and nothing spliced.
//
// Main thread only; each transcoder command of the splice blocks it.

#include <memory>
#include <string>

#include "engine/foundation/Logger.h"
#include "engine/player/IAudioHelper.h"
#include "platform/core/Callable.h"
#include "platform/core/Value.h"

namespace tarvine {
class Editor;
class Mp3ConcatParam;
}  // namespace tarvine

namespace kestrova::app {

class RecordAudio : public std::enable_shared_from_this<RecordAudio> {
  struct Passkey {};

 public:
  using Completion = platform::Callable<void()>;
  static constexpr const char* TEMP_FILENAME = "__tmp_record";
  static constexpr const char* NEW_FORMAT_NAME = "__tmp_new_format";
  static constexpr const char* SINGLE_INSTANCE = "Single instance";

  static const std::shared_ptr<RecordAudio>& instance();
  // A recorder of its own (not set up); throws once the instance exists.
  static std::shared_ptr<RecordAudio> create();
  explicit RecordAudio(Passkey);

  void setAudioHelper(const std::shared_ptr<tarvine::IAudioHelper>& value) { mAudioHelper = value; }
  bool start(const std::shared_ptr<tarvine::Editor>& editor, const std::string& target, int step, bool byStep,
             Completion onComplete);
  void stopRecord();
  void quit();
  void preview(Completion onComplete);
  void stopPreview();
  void clear();

  int state() const { return mState; }
  int startStep() const { return mStartStep; }
  int endStep() const { return mEndStep; }
  const std::string& target() const { return mCurrentTarget; }
  const std::string& tempFile() const { return mTempFile; }
  const std::string& lastError() const { return lastError_; }

 private:
  void init();
  void doStopRecord(bool quitting);
  void makeSound();
  void fillEmpty(tarvine::Mp3ConcatParam& param, double seconds);
  static double getSoundLengthByBytes(const tarvine::IAudioHelper::Bytes& bytes);
  void onPlayComplete(const platform::ValueList& args);
  void onStoppedWhileRecording();
  void error(const std::string& text);

  std::string mTempFile;
  std::shared_ptr<tarvine::Editor> mCurrentPlayer;
  std::string mCurrentTarget;
  int mStartStep = 0;
  int mEndStep = 0;
  bool mIsByStep = false;
  int mState = -1;
  Completion mOnRecordComplete;
  Completion mOnPreviewComplete;
  std::shared_ptr<tarvine::IAudioHelper> mAudioHelper;
  std::string mEmptyFile;
  double mEmptyLen = 6.0;
  std::string lastError_;
  tarvine::Logger logger_ = tarvine::Logger::getLogger("RecordAudio");
};

}  // namespace kestrova::app
