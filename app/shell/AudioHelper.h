#pragma once
// The application's voice-file tools: temporary MP3 files in the frame folder
// (PathUtils::recordVideoTmpOutput, created when missing), reading and writing
// MP3 bytes, an MP3's length as the platform's decoder measures it, and
// joining or re-encoding MP3 files through the transcoder (FFmpeg). Files are
// named by their native paths. Instances have no state; any number may exist.
//
// Where the transcoder runs, the exit code is passed on (0 on success) by the
// operations that are not bound to the engine's interface
// (formatMp3Checked, concatMp3Checked); the interface's own operations drop it.

#include <string>

#include "engine/player/IAudioHelper.h"

namespace kestrova::app {

class AudioHelper : public tarvine::IAudioHelper {
 public:
  void concatMp3(const tarvine::Mp3ConcatParam& param, const std::string& output) override;
  // Throws std::filesystem::filesystem_error when the file does not exist.
  double mp3Len(const std::string& file) override;
  // Deletes the frame folder with its contents (it comes back empty the next
  // time its location is read). Done at once, so a later export never finds
  // its new folder removed under it.
  void clearTmpDir() override;
  // Null when the file does not exist or cannot be read.
  Bytes readMp3(const std::string& file) override;
  Bytes readMp3ByName(const std::string& name) override;
  void saveTmpMp3(const std::string& name, const Bytes& bytes) override;
  void formatMp3(const std::string& input, int channel, const std::string& output) override;
  // Replaces the file; throws std::runtime_error when it cannot be written.
  void saveMp3(const std::string& file, const Bytes& bytes) override;
  std::string getTmpFile(const std::string& name) override;

  int formatMp3Checked(const std::string& input, int channel, const std::string& output);
  int concatMp3Checked(const tarvine::Mp3ConcatParam& param, const std::string& output);
};

}  // namespace kestrova::app
