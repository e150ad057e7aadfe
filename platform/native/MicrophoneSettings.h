#pragma once
// Where the microphone's sound comes from and what the user answered when
// asked for it, one setting each for the process (the host sets them from
// its command line; tests set them directly; a reset restores the defaults).
//
// Source texts:
//   "device"         the system's microphone through SDL2's capture (default)
//   "tone:<Hz>"      a generated sine tone of that frequency
//   "file:<path>"    a WAV file (any path ending in ".wav" reads the same)
// The tone and the file are read at the pace of the run loop's clock
// (ClockedAudioInput), so a recording has the length of the time that
// passed.
//
// Permission: "granted" (default), "denied" or "undetermined" (the question
// is still open: nothing may record).

#include <memory>
#include <string>

namespace platform::native {

class AudioInput;

class MicrophoneSettings {
 public:
  enum class Permission { Granted, Denied, Undetermined };

  MicrophoneSettings() = delete;

  // Throws std::invalid_argument for a text that names no source.
  static void setSource(const std::string& text);
  static const std::string& source();
  // Throws std::invalid_argument for an unknown answer.
  static void setPermission(const std::string& text);
  static void setPermission(Permission value);
  static Permission permission();

  // An input for the current source, or null with *error set (an unreadable
  // or malformed WAV file).
  [[nodiscard]] static std::shared_ptr<AudioInput> makeInput(std::string* error);
  // Whether a text names a source (the host checks its command line).
  static bool isSource(const std::string& text);
};

}  // namespace platform::native
