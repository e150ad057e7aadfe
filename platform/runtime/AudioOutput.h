#pragma once
// Where the mixed sound goes: the process's one output, chosen on first use.
//
//   Device  SDL2's audio output (default device, 44.1 kHz stereo 16-bit);
//           SDL's audio thread pulls the mixer. Only the audio subsystem is
//           started (SDL_InitSubSystem), independently of any window.
//   Null    no device: nothing is decoded or mixed, channels are only timed.
//   Manual  the mixer keeps its voices and is pulled by its owner (tests).
//
// Mode::Auto (the default) picks Null when the environment variable
// ANIMORA_AUDIO is "null" (the test runs set it), when SDL's audio cannot
// start or when no device opens; the device otherwise. Positions and
// completions of channels follow the run-loop clock whatever the output, so
// nothing here calls back into the application.
//
// Main thread only, apart from the device's own thread inside the mixer.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/AudioMixer.h"

namespace platform {

class AudioOutput {
 public:
  enum class Mode { Auto, Null, Manual };
  enum class Kind { Null, Device, Manual };
  static constexpr const char* ENV_NAME = "ANIMORA_AUDIO";

  static AudioOutput& main();

  AudioOutput();
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Closes the current output and chooses again.
  Kind select(Mode mode);
  // The output in use (chosen by Mode::Auto on first call).
  Kind kind();
  // True when played channels should give the mixer their voices.
  bool takesVoices() { return kind() != Kind::Null; }
  // Why the last automatic choice fell back to Null (empty otherwise).
  const std::string& nullReason() const { return nullReason_; }
  // Closes the device (and SDL's audio subsystem); the next use chooses again.
  void close();

  const std::shared_ptr<AudioMixer>& mixer() const { return mixer_; }

 private:
  Kind openDevice();

  std::shared_ptr<AudioMixer> mixer_ = std::make_shared<AudioMixer>();
  bool chosen_ = false;
  Kind kind_ = Kind::Null;
  uint32_t device_ = 0;
  bool sdlAudioStarted_ = false;
  std::string nullReason_;
};

}  // namespace platform
