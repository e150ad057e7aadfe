/*
 * Opens the default capture device and passes each block to the receiver from SDL's audio thread.
 * device_ is 0 while nothing is captured, and both start and stop decide by it. The receiver must
 * stay alive until stop returns, since SDL holds a bare pointer to it.
 */
#include "platform/native/DeviceAudioInput.h"

#include <SDL.h>

#include <cstring>

namespace platform::native {

namespace {
// SDL's audio thread: hands the captured block on.
void SDLCALL captured(void* userdata, Uint8* stream, int len) {
  auto* receiver = static_cast<PcmReceiver*>(userdata);
  // len counts bytes: 2048 bytes are 1024 samples.
  receiver->receive(reinterpret_cast<const int16_t*>(stream), static_cast<size_t>(len) / sizeof(int16_t));
}
}  // namespace

DeviceAudioInput::~DeviceAudioInput() { stop(); }

std::string DeviceAudioInput::start(PcmReceiver& receiver) {
  if (device_ != 0) return "the microphone is already capturing";
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::string("audio unavailable: ") + SDL_GetError();
  SDL_AudioSpec want;
  std::memset(&want, 0, sizeof want);
  want.freq = PcmReceiver::kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = captured;
  want.userdata = &receiver;
  SDL_AudioSpec have;
  // The final 0 allows no deviation from the wanted format, which the cast in captured relies on.
  device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (device_ == 0) {
    std::string error = std::string("no microphone: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return error;
  }
  receiver_ = &receiver;
  // SDL opens devices paused; blocks flow from here on.
  SDL_PauseAudioDevice(device_, 0);
  return {};
}

void DeviceAudioInput::stop() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);  // waits for the audio thread's last block
  device_ = 0;
  receiver_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform::native
