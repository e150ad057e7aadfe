#pragma once
// The application's voice-file tools, used by its exporter and voice recorder
// through this type. Files are named by their paths.

#include <memory>
#include <string>

#include "engine/foundation/Mp3ConcatParam.h"
#include "platform/core/ByteArray.h"

namespace tarvine {

class IAudioHelper {
 public:
  using Bytes = std::shared_ptr<platform::ByteArray>;

  virtual ~IAudioHelper() = default;

  // Joins the listed pieces of MP3 files into output (through the transcoder).
  virtual void concatMp3(const Mp3ConcatParam& param, const std::string& output) = 0;
  // The sound's length in seconds.
  virtual double mp3Len(const std::string& file) = 0;
  // Deletes the temporary sound directory with its contents, asynchronously.
  virtual void clearTmpDir() = 0;
  virtual Bytes readMp3(const std::string& file) = 0;
  // readMp3(getTmpFile(name)).
  virtual Bytes readMp3ByName(const std::string& name) = 0;
  // saveMp3(getTmpFile(name), bytes).
  virtual void saveTmpMp3(const std::string& name, const Bytes& bytes) = 0;
  // Re-encodes input into the MP3 file output with that many audio channels.
  virtual void formatMp3(const std::string& input, int channel, const std::string& output) = 0;
  virtual void saveMp3(const std::string& file, const Bytes& bytes) = 0;
  // The file name + ".mp3" in the temporary sound directory.
  virtual std::string getTmpFile(const std::string& name) = 0;
};

}  // namespace tarvine
