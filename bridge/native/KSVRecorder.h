#pragma once
// The voice recorder behind the "recorder" context: one per process
// (sharedManaged, made on first use), driving the microphone recorder with
// its MP3 file writer and level meter.
//
// createMP3Recorder(path) makes a fresh set-up writing MP3 at path (a set-up
// still recording is stopped first, its file completed); startRecorder
// records 16-bit mono at 44,100 per second into the file (made afresh),
// with the meter logging the volume; stopRecorder completes the file. Without
// a set-up both do nothing. A recording that cannot start or whose file
// cannot be completed answers the failure's text (the file is then removed,
// never left as a short or empty "recording"); success answers "".
//
// Main thread only; capture runs on the input's thread and encoding on the
// writer's queue.

#include <memory>
#include <string>
#include <vector>

#include "platform/native/AudioRecorder.h"
#include "platform/native/LevelMeter.h"
#include "platform/native/Mp3FileWriter.h"

namespace kestrova::native {

class KSVRecorder : public std::enable_shared_from_this<KSVRecorder> {
 public:
  static const std::shared_ptr<KSVRecorder>& sharedManaged();

  void createMP3Recorder(const std::string& path);
  [[nodiscard]] std::string startRecorder();
  [[nodiscard]] std::string stopRecorder();

  const std::shared_ptr<platform::native::AudioRecorder>& recorder() const { return recorder_; }
  const std::shared_ptr<platform::native::Mp3FileWriter>& mp3Writer() const { return mp3Writer_; }
  // Where a CAF copy would go: formed with each set-up, never written.
  const std::string& cafWriterPath() const { return cafWriterPath_; }
  const std::shared_ptr<platform::native::LevelMeter>& meterObserver() const { return meterObserver_; }
  const std::string& filePath() const { return filePath_; }

 private:
  void onStopped();
  void onError(const std::string& error);
  void onLevels(const std::vector<platform::native::LevelMeter::State>& states);
  void onMeterError(const std::string& error);

  std::shared_ptr<platform::native::AudioRecorder> recorder_;
  std::shared_ptr<platform::native::Mp3FileWriter> mp3Writer_;
  std::string cafWriterPath_;
  std::shared_ptr<platform::native::LevelMeter> meterObserver_;
  std::string filePath_;
};

}  // namespace kestrova::native
