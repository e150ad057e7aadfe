#pragma once
// Records the microphone (the input MicrophoneSettings names) into its file
// writer. startRecording has the writer create its file and starts the
// input; stopRecording (nothing when not recording) stops the input, has the
// writer complete its file and then calls the stopped callback, or, when the
// file could not be completed, the error callback. A failure to start calls
// the error callback too. Both callbacks run on the main thread, inside the
// call that found the outcome. A level meter may be attached while
// recording; it sees every captured block.
//
// Held by a std::shared_ptr. Main thread only, apart from receive (the
// capture thread).

#include <memory>
#include <mutex>
#include <string>

#include "platform/core/Callable.h"
#include "platform/native/PcmReceiver.h"

namespace platform::native {

class AudioInput;
class LevelMeter;
class Mp3FileWriter;

class AudioRecorder : public PcmReceiver, public std::enable_shared_from_this<AudioRecorder> {
 public:
  using Stopped = Callable<void()>;
  using Failed = Callable<void(const std::string& error)>;

  ~AudioRecorder() override;

  void setFileWriter(const std::shared_ptr<Mp3FileWriter>& writer) { writer_ = writer; }
  const std::shared_ptr<Mp3FileWriter>& fileWriter() const { return writer_; }
  void setStoppedCallback(Stopped callback) { stopped_ = std::move(callback); }
  void setErrorCallback(Failed callback) { failed_ = std::move(callback); }
  void setSampleRate(int rate) { sampleRate_ = rate; }
  int sampleRate() const { return sampleRate_; }

  bool startRecording();
  void stopRecording();
  bool isRecording() const { return recording_; }
  // The running input (null when not recording).
  const AudioInput* audioQueue() const { return input_.get(); }
  void attachMeter(const std::shared_ptr<LevelMeter>& meter);
  void detachMeter();
  // The last failure's text (empty after a good recording).
  const std::string& lastError() const { return lastError_; }

  void receive(const int16_t* samples, size_t count) override;

 private:
  void fail(const std::string& error);

  std::shared_ptr<Mp3FileWriter> writer_;
  std::shared_ptr<AudioInput> input_;
  Stopped stopped_;
  Failed failed_;
  int sampleRate_ = 0;
  bool recording_ = false;
  std::string lastError_;
  std::mutex meterMutex_;
  std::shared_ptr<LevelMeter> meter_;
};

}  // namespace platform::native
