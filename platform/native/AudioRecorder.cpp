/*
 * Ties a sound input, a file writer and an optional level meter together for one recording at a
 * time. Captured blocks come in through receive on the capture thread and go to the writer first,
 * then to the meter. The meter pointer is shared between the threads and guarded by its mutex.
 */
#include "platform/native/AudioRecorder.h"

#include "platform/native/AudioInput.h"
#include "platform/native/LevelMeter.h"
#include "platform/native/MicrophoneSettings.h"
#include "platform/native/Mp3FileWriter.h"

namespace platform::native {

AudioRecorder::~AudioRecorder() {
  if (input_) input_->stop();  // no block arrives once this object is gone
  // Completes a file left open, but calls neither callback, unlike stopRecording.
  if (writer_ && writer_->isOpen()) (void)writer_->completeFile();
}

bool AudioRecorder::startRecording() {
  if (recording_) return true;
  if (!writer_) {
    fail("the recorder has no file writer");
    return false;
  }
  // The rate starts as 0, so setSampleRate must be called before the first recording.
  if (sampleRate_ != kSampleRate) {
    fail("the recorder records at 44100 samples per second only, not " + std::to_string(sampleRate_));
    return false;
  }
  std::string error;
  auto input = MicrophoneSettings::makeInput(&error);
  if (!input) {
    fail(error);
    return false;
  }
  // The file has to exist before the input starts, as blocks may arrive from then on.
  error = writer_->createFile();
  if (!error.empty()) {
    fail(error);
    return false;
  }
  input_ = input;
  recording_ = true;
  lastError_.clear();
  error = input_->start(*this);
  if (!error.empty()) {
    recording_ = false;
    input_.reset();
    (void)writer_->completeFile();
    fail(error);
    return false;
  }
  return true;
}

void AudioRecorder::stopRecording() {
  if (!recording_) return;
  // Stopping delivers the last samples, so it must come before the file is completed.
  input_->stop();
  recording_ = false;
  const std::string error = writer_->completeFile();
  input_.reset();
  if (!error.empty()) return fail(error);
  lastError_.clear();
  if (stopped_) stopped_();
}

void AudioRecorder::attachMeter(const std::shared_ptr<LevelMeter>& meter) {
  if (!meter) return;
  meter->setAudioQueue(input_.get());
  std::lock_guard<std::mutex> lock(meterMutex_);
  meter_ = meter;
}

void AudioRecorder::detachMeter() {
  std::shared_ptr<LevelMeter> meter;
  {
    std::lock_guard<std::mutex> lock(meterMutex_);
    // After the swap receive no longer sees the meter, so the rest can happen outside the lock.
    meter.swap(meter_);
  }
  if (meter) meter->setAudioQueue(nullptr);
}

void AudioRecorder::receive(const int16_t* samples, size_t count) {
  writer_->write(samples, count);
  std::lock_guard<std::mutex> lock(meterMutex_);
  if (meter_) meter_->measure(samples, count);
}

void AudioRecorder::fail(const std::string& error) {
  // Stored before the callback runs, so lastError() is already right inside it.
  lastError_ = error;
  if (failed_) failed_(error);
}

}  // namespace platform::native
