/*
 * Connects the mixer to an SDL audio device, or to none. select() closes what was open and picks a
 * kind; kind() does so by itself on first use. When no device can be opened the kind becomes Null
 * and nullReason_ says why, so callers go on without sound. While a device is open, SDL's own
 * thread pulls frames from the mixer.
 */
#include "platform/runtime/AudioOutput.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"

namespace platform {

namespace {
// SDL's audio thread: fills the device buffer from the mixer.
void SDLCALL pullMixer(void* userdata, Uint8* stream, int len) {
  auto* mixer = static_cast<AudioMixer*>(userdata);
  // SDL gives the length in bytes, and a stereo frame takes 4: 4096 bytes are 1024 frames.
  size_t frames = static_cast<size_t>(len) / (sizeof(int16_t) * AudioMixer::kChannels);
  mixer->mix(reinterpret_cast<int16_t*>(stream), frames);
}
}  // namespace

AudioOutput& AudioOutput::main() {
  static AudioOutput output;
  // The device closes (its thread ends) and a fresh mixer holds no voices.
  static const bool registered = ProcessWide::registerReset("AudioOutput", [] {
    // Must come before the mixer is replaced, because the audio thread uses the old one through a
    // plain pointer.
    output.close();
    output.nullReason_.clear();
    output.mixer_ = std::make_shared<AudioMixer>();
  });
  (void)registered;
  return output;
}

AudioOutput::AudioOutput() = default;

AudioOutput::~AudioOutput() { close(); }

AudioOutput::Kind AudioOutput::kind() {
  if (!chosen_) select(Mode::Auto);
  return kind_;
}

AudioOutput::Kind AudioOutput::select(Mode mode) {
  close();
  // Set after close(), which clears it.
  chosen_ = true;
  nullReason_.clear();
  switch (mode) {
    case Mode::Null:
      kind_ = Kind::Null;
      break;
    case Mode::Manual:
      kind_ = Kind::Manual;
      break;
    case Mode::Auto: {
      const char* env = std::getenv(ENV_NAME);
      if (env && std::strcmp(env, "null") == 0) {
        nullReason_ = std::string(ENV_NAME) + "=null";
        kind_ = Kind::Null;
      } else {
        kind_ = openDevice();
      }
      break;
    }
  }
  return kind_;
}

AudioOutput::Kind AudioOutput::openDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    nullReason_ = std::string("audio unavailable: ") + SDL_GetError();
    trace("Sound: " + nullReason_ + "; playing silently");
    return Kind::Null;
  }
  sdlAudioStarted_ = true;
  SDL_AudioSpec want;
  std::memset(&want, 0, sizeof want);
  want.freq = AudioMixer::kRate;
  want.format = AUDIO_S16SYS;
  want.channels = AudioMixer::kChannels;
  want.samples = 1024;  // about 23 ms
  want.callback = pullMixer;
  want.userdata = mixer_.get();
  SDL_AudioSpec have;
  // No changes allowed: SDL converts to whatever the device takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    nullReason_ = std::string("no audio device: ") + SDL_GetError();
    trace("Sound: " + nullReason_ + "; playing silently");
    // Undoes the start above at once; with the flag cleared, close() won't quit the subsystem a
    // second time.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioStarted_ = false;
    return Kind::Null;
  }
  // SDL opens a device paused; the callback gets mixer data only from here on.
  SDL_PauseAudioDevice(device_, 0);
  return Kind::Device;
}

void AudioOutput::close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for the audio thread to finish
    device_ = 0;
  }
  if (sdlAudioStarted_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioStarted_ = false;
  }
  // The next kind() chooses again, in Auto mode.
  chosen_ = false;
  kind_ = Kind::Null;
}

}  // namespace platform
