/*
 * Records a voice-over while the editor plays its film muted, then splices the take into the
 * film's dub and switches the editor to the joined sound. The state steers everything: start leads
 * to RECORDING, the end of a recording to PREPARE, and preview goes from there to PREVIEW and
 * back. One play-stop listener serves both recording and preview, and it is removed before this
 * class moves the player itself. Recorder and splice failures during a take are logged and kept in
 * lastError_ instead of reaching the caller as exceptions.
 */
#include "app/editing/RecordAudio.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/editing/RecordAudioState.h"
#include "app/shell/IRecorder.h"
#include "app/shell/NativeBridge.h"
#include "app/shell/PathUtils.h"
#include "engine/assets/AssetManager.h"
#include "engine/assets/ResUtils.h"
#include "engine/editor/Editor.h"
#include "engine/foundation/Mp3ConcatParam.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/SystemUtil.h"
#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/AppDirs.h"
#include "platform/runtime/Mp3Stream.h"

namespace kestrova::app {

namespace fs = std::filesystem;
using tarvine::Editor;

namespace {
std::shared_ptr<RecordAudio>& slot() {
  static auto* s = new std::shared_ptr<RecordAudio>();  // lives as long as the process
  return *s;
}
}  // namespace

const std::shared_ptr<RecordAudio>& RecordAudio::instance() {
  // The static registers the reset hook once. The hook clears before it drops the object, so a
  // running take is ended while its members still exist; the next call then builds a new instance.
  static const bool registered = platform::ProcessWide::registerReset("RecordAudio", [] {
    if (slot()) slot()->clear();
    slot().reset();
  });
  (void)registered;
  if (!slot()) {
    // The slot must still be empty while create() runs, because the constructor throws when it is
    // filled.
    slot() = create();
    slot()->init();
  }
  return slot();
}

std::shared_ptr<RecordAudio> RecordAudio::create() { return std::make_shared<RecordAudio>(Passkey{}); }

RecordAudio::RecordAudio(Passkey) {
  if (slot()) throw std::runtime_error(SINGLE_INSTANCE);
  mState = RecordAudioState::NONE;
  mEmptyLen = 6.0;
}

// The recorder is bound to one fixed path, so takes share a single file and makeSound must read it
// before the next start.
void RecordAudio::init() {
  const fs::path folder = tarvine::SystemUtil::instance().isIos() ? platform::AppDirs::cacheDirectory()
                                                                  : platform::AppDirs::storageDirectory();
  mTempFile = (folder / TEMP_FILENAME).string();
  NativeBridge::recorder()->createMP3Recorder(mTempFile);
}

// Returns false with the state unchanged when a take or preview is running, the helper or editor
// is missing, or the microphone is refused or fails; the completion is not called then.
bool RecordAudio::start(const std::shared_ptr<Editor>& editor, const std::string& target, int step, bool byStep,
                        Completion onComplete) {
  if (mState == RecordAudioState::RECORDING || mState == RecordAudioState::PREVIEW) return false;
  if (!mAudioHelper || !editor) return false;
  auto recorder = NativeBridge::recorder();
  if (!recorder->checkMicrophone()) return false;
  std::error_code ec;
  // Removed so that an earlier take is not read as this one.
  fs::remove(mTempFile, ec);
  mOnRecordComplete = std::move(onComplete);
  mCurrentPlayer = editor;
  mCurrentTarget = target;
  mStartStep = step;
  mIsByStep = byStep;
  try {
    // The microphone starts before the editor is touched, so a failure here leaves no listener or
    // muting to undo.
    recorder->start();
  } catch (const std::exception& e) {  // the native failure, or a call error of the context
    error(std::string("the microphone could not start: ") + e.what());
    return false;
  }
  lastError_.clear();
  editor->addPlayStopListener(tarvine::Callback(platform::callable_mp(this, &RecordAudio::onPlayComplete)));
  editor->silent(true);
  editor->playSection(step, editor->stepMax());
  mState = RecordAudioState::RECORDING;
  return true;
}

// By step, the editor is asked to stop and the take ends later, through its play-stop listener.
// Otherwise it ends right here.
void RecordAudio::stopRecord() {
  if (mState != RecordAudioState::RECORDING) return;
  if (mIsByStep)
    mCurrentPlayer->stopToCurrentStep();
  else
    doStopRecord(false);
}

void RecordAudio::onPlayComplete(const platform::ValueList&) {
  if (mState == RecordAudioState::PREVIEW) {
    stopPreview();
  } else if (mState == RecordAudioState::RECORDING) {
    // Judged on the next turn, once it is known whether the stop came from
    // the editor being cleared (which stops play first).
    platform::RunLoop::main().post(platform::callable_mp(this, &RecordAudio::onStoppedWhileRecording));
  }
}

// The state is tested again because the take may have been ended directly between the post and
// this turn.
void RecordAudio::onStoppedWhileRecording() {
  // A cleared editor (its screen closing) gets no splice; the recording
  // still ends with its file completed.
  if (mState == RecordAudioState::RECORDING) doStopRecord(!mCurrentPlayer->screenplay());
}

void RecordAudio::doStopRecord(bool quitting) {
  if (mState != RecordAudioState::RECORDING) return;
  bool recorded = true;
  try {
    NativeBridge::recorder()->stop();
  } catch (const std::exception& e) {  // the native failure, or a call error of the context
    error(std::string("the recording failed: ") + e.what());
    recorded = false;
  }
  // The local copy holds the editor for the rest of the method, even if a call on the way drops
  // mCurrentPlayer.
  auto editor = mCurrentPlayer;
  // Read before playSection below moves the player back to the first step.
  mEndStep = editor->currentStep();
  editor->silent(false);
  // Removed before that playSection, whose own stop would otherwise come back here as the end of a
  // take or preview.
  editor->removePlayStopListener(tarvine::Callback(platform::callable_mp(this, &RecordAudio::onPlayComplete)));
  if (!quitting && recorded) {
    // Called from the editor's play stop: nothing of the splice may escape into it.
    try {
      makeSound();
    } catch (const std::exception& e) {
      error(std::string("the voice-over could not be spliced: ") + e.what());
    }
  }
  if (editor->screenplay()) editor->playSection(mStartStep, mStartStep);
  // Set before the completion runs, so the callback can already call preview(). Both happen after
  // a failed splice as well.
  mState = RecordAudioState::PREPARE;
  if (mOnRecordComplete) mOnRecordComplete();
}

// Joins up to three stretches: the old dub before t0, the take from t0 to t1, and the old dub
// after t1. With an old dub of 20 s, t0 4, t1 9 and a take of 3 s, that is old 0 to 4, the take, 2
// s of silence, then old from 9 for 11 s.
void RecordAudio::makeSound() {
  auto editor = mCurrentPlayer;
  auto bytes = mAudioHelper->readMp3(mTempFile);
  if (!bytes || bytes->length() == 0) return error("no recording was made");
  const double t0 = editor->calcStepFireTime(mStartStep);
  // The step after the last recorded one fires when that one ends, so this is the end of the span.
  const double t1 = editor->calcStepFireTime(mEndStep + 1);
  if (t1 - t0 <= 0) return error("the recorded steps have no film time");

  const std::string newFile = mAudioHelper->getTmpFile(NEW_FORMAT_NAME);
  mAudioHelper->formatMp3(mTempFile, 1, newFile);
  const double recorded = getSoundLengthByBytes(bytes);

  const tarvine::Text old = editor->getDub();
  // Length of the old dub in seconds. It stays 0 when there is none or its bytes are not found,
  // and the tests on v keep the empty oldFile out of the list.
  double v = 0;
  std::string oldFile;
  if (old && !old->empty()) {
    auto oldBytes = editor->assetsManager()->getSoundByteArray(tarvine::ResUtils::getDubFullName(*old, "0600"));
    if (oldBytes && oldBytes->length() > 0) {
      const std::string oldCopy = mAudioHelper->getTmpFile(*old);
      mAudioHelper->saveMp3(oldCopy, oldBytes);
      oldFile = mAudioHelper->getTmpFile(*old + "_formated");
      mAudioHelper->formatMp3(oldCopy, 1, oldFile);
      v = getSoundLengthByBytes(oldBytes);
    }
  }

  tarvine::Mp3ConcatParam list;
  if (t0 > 0) {
    // A dub too short to reach t0 is filled up: 3 s of dub with t0 at 5 adds 2 s of silence.
    if (v >= t0) {
      list.appand(oldFile, 0, t0);
    } else if (v > 0) {
      list.appand(oldFile, 0, v);
      fillEmpty(list, t0 - v);
    } else {
      fillEmpty(list, t0);
    }
  }
  // A recording shorter than its steps is padded, so what follows keeps its film times.
  const double span = t1 - t0;
  // A longer take is cut to the span: 7 s over 5 s of steps keeps the first 5. A take whose length
  // reads as 0 is also entered with the full span.
  if (recorded > 0 && recorded < span) {
    list.appand(newFile, 0, recorded);
    fillEmpty(list, span - recorded);
  } else {
    list.appand(newFile, 0, span);
  }
  if (v > t1) list.appand(oldFile, t1, v - t1);

  // The joined sound gets a fresh id, and the editor changes to it last, so an error before that
  // leaves the old dub in use.
  const std::string id = "A0" + tarvine::StringUtil::generateUniqueName();
  mAudioHelper->concatMp3(list, mAudioHelper->getTmpFile(id));
  auto joined = mAudioHelper->readMp3ByName(id);
  if (!joined || joined->length() == 0) return error("the voice-over could not be joined");
  editor->assetsManager()->addSoundByteArray(tarvine::ResUtils::getDubFullName(id, "0600"), joined);
  editor->changeDub(id);
}

// Silence is laid in pieces of at most mEmptyLen, 6 s: 14 s becomes 6, 6 and 2. Zero or negative
// seconds add nothing.
void RecordAudio::fillEmpty(tarvine::Mp3ConcatParam& param, double seconds) {
  const fs::path copy = PathUtils::emptySoundInputMP3();
  std::error_code ec;
  // The file is looked for even when its path is known, since the copy may have been deleted
  // since.
  if (mEmptyFile.empty() || !fs::exists(copy, ec)) {
    if (!fs::exists(copy, ec)) {
      fs::create_directories(copy.parent_path(), ec);
      fs::copy_file(PathUtils::emptySoundSourceMP3(), copy, fs::copy_options::skip_existing, ec);
      if (ec) error("cannot copy the silent MP3 to " + copy.string());
    }
    mEmptyFile = copy.string();
  }
  double sum = 0;
  while (seconds - sum > 0) {
    const double piece = std::min(mEmptyLen, seconds - sum);
    param.appand(mEmptyFile, 0, piece);
    sum += piece;
  }
}

// Converted from milliseconds to seconds, the unit of the film times it is compared with.
double RecordAudio::getSoundLengthByBytes(const tarvine::IAudioHelper::Bytes& bytes) {
  if (!bytes || bytes->length() == 0) return 0;
  return platform::Mp3Stream::lengthMs(bytes->data(), bytes->length()) / 1000;
}

// Works just after a finished take, and replays the steps from mStartStep to mEndStep.
void RecordAudio::preview(Completion onComplete) {
  if (mState != RecordAudioState::PREPARE || !mCurrentPlayer) return;
  mState = RecordAudioState::PREVIEW;
  mOnPreviewComplete = std::move(onComplete);
  mCurrentPlayer->addPlayStopListener(tarvine::Callback(platform::callable_mp(this, &RecordAudio::onPlayComplete)));
  mCurrentPlayer->playSection(mStartStep, mEndStep);
}

void RecordAudio::stopPreview() {
  if (mState != RecordAudioState::PREVIEW) return;
  // State and listener are reset before gotoAndStop, so a stop reported by that call does not run
  // this again.
  mState = RecordAudioState::PREPARE;
  mCurrentPlayer->removePlayStopListener(
      tarvine::Callback(platform::callable_mp(this, &RecordAudio::onPlayComplete)));
  mCurrentPlayer->gotoAndStop(mStartStep);
  if (mOnPreviewComplete) mOnPreviewComplete();
}

// Ends a take without splicing it, though its completion still runs.
void RecordAudio::quit() {
  if (mState == RecordAudioState::PREVIEW)
    stopPreview();
  else if (mState == RecordAudioState::RECORDING)
    doStopRecord(true);
  if (mCurrentPlayer) mCurrentPlayer->cancelAudioRecord();
}

void RecordAudio::clear() {
  // Must come first: quit needs the player and may still call the completions dropped below.
  quit();
  mCurrentPlayer.reset();
  mCurrentTarget.clear();
  mOnRecordComplete = Completion();
  mOnPreviewComplete = Completion();
}

// Holds the latest error; the next successful start empties it.
void RecordAudio::error(const std::string& text) {
  lastError_ = text;
  logger_.error(0, text);
}

}  // namespace kestrova::app
