#pragma once
// The system's microphone through SDL2's audio capture (the default capture
// device, 16-bit mono at 44,100 per second; SDL converts whatever the device
// gives). Blocks arrive on SDL's audio thread. Only the audio subsystem is
// started, and only while capturing. start answers why no device could be
// opened.

#include <cstdint>

#include "platform/native/AudioInput.h"

namespace platform::native {

class DeviceAudioInput : public AudioInput {
 public:
  DeviceAudioInput() = default;
  ~DeviceAudioInput() override;
  DeviceAudioInput(const DeviceAudioInput&) = delete;
  DeviceAudioInput& operator=(const DeviceAudioInput&) = delete;

  [[nodiscard]] std::string start(PcmReceiver& receiver) override;
  void stop() override;
  bool isRunning() const override { return device_ != 0; }

 private:
  uint32_t device_ = 0;
  PcmReceiver* receiver_ = nullptr;
};

}  // namespace platform::native
