/*
 * Builds a microphone recorder with its MP3 writer and level meter, and passes starts, stops and
 * callbacks between them. createMP3Recorder has to come before startRecorder, and each call
 * replaces the previous set-up. The meter is attached after a successful start and detached by the
 * stop or error callback.
 */
#include "bridge/native/KSVRecorder.h"

#include <cstdio>

#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"

namespace kestrova::native {

using platform::trace;
namespace pn = platform::native;

const std::shared_ptr<KSVRecorder>& KSVRecorder::sharedManaged() {
  static std::shared_ptr<KSVRecorder> shared;
  // The static initializer registers the hook once per process. The hook stops the recorder before
  // dropping the object, and the next call then makes a new one.
  static const bool registered = platform::ProcessWide::registerReset("KSVRecorder", [] {
    if (shared && shared->recorder_) shared->recorder_->stopRecording();
    shared.reset();
  });
  (void)registered;
  if (!shared) {
    shared = std::make_shared<KSVRecorder>();
    trace("走几次了啊，这个");
  }
  return shared;
}

void KSVRecorder::createMP3Recorder(const std::string& path) {
  // A recording of the old set-up ends with its file completed.
  if (recorder_ && recorder_->isRecording()) recorder_->stopRecording();
  cafWriterPath_ = path + "/record.caf";
  auto writer = std::make_shared<pn::Mp3FileWriter>();
  writer->setFilePath(path);
  auto meter = std::make_shared<pn::LevelMeter>();
  meter->setAction(platform::callable_mp(this, &KSVRecorder::onLevels));
  meter->setErrorAction(platform::callable_mp(this, &KSVRecorder::onMeterError));
  auto recorder = std::make_shared<pn::AudioRecorder>();
  recorder->setStoppedCallback(platform::callable_mp(this, &KSVRecorder::onStopped));
  recorder->setErrorCallback(platform::callable_mp(this, &KSVRecorder::onError));
  recorder->setFileWriter(writer);
  mp3Writer_ = writer;
  // Read back from the writer, so it is the path the writer holds.
  filePath_ = writer->filePath();
  meterObserver_ = meter;
  recorder_ = recorder;
}

std::string KSVRecorder::startRecorder() {
  if (!recorder_) return {};
  recorder_->setSampleRate(pn::PcmReceiver::kSampleRate);
  // On failure the meter stays unattached and the recorder's own error text is the answer.
  if (!recorder_->startRecording()) return recorder_->lastError();
  recorder_->attachMeter(meterObserver_);
  return {};
}

std::string KSVRecorder::stopRecorder() {
  if (!recorder_ || !recorder_->isRecording()) return {};
  recorder_->stopRecording();
  // Read after the stop, because completing the file can itself fail.
  return recorder_->lastError();
}

void KSVRecorder::onStopped() {
  if (recorder_) recorder_->detachMeter();
}

void KSVRecorder::onError(const std::string& error) {
  if (recorder_) recorder_->detachMeter();
  trace("rectiveErrorBlock" + error);
}

void KSVRecorder::onLevels(const std::vector<pn::LevelMeter::State>& states) {
  // snprintf cuts an overlong line to the buffer; a volume of 0.5 logs as "volume:0.500000".
  char line[64];
  std::snprintf(line, sizeof line, "volume:%f", pn::LevelMeter::volume(states));
  trace(line);
}

void KSVRecorder::onMeterError(const std::string& error) { trace("meterObserver" + error); }

}  // namespace kestrova::native
