#pragma once
// A sound input: once started it hands every captured block to its receiver
// until stopped. start answers an error text (empty on success); stop is
// synchronous: when it returns no block is being or will be delivered, and
// every sample captured up to then has been delivered. The receiver must
// outlive the running input. Main thread only (start, stop).

#include <string>

#include "platform/native/PcmReceiver.h"

namespace platform::native {

class AudioInput {
 public:
  virtual ~AudioInput() = default;

  [[nodiscard]] virtual std::string start(PcmReceiver& receiver) = 0;
  virtual void stop() = 0;
  virtual bool isRunning() const = 0;
};

}  // namespace platform::native
