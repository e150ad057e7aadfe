#pragma once
// The level of the sound being captured: while attached to an input it
// takes each captured block (on the capture thread) and, every kRefreshMs on
// the main run loop, hands its action the states of the blocks since the
// last refresh: average and peak power in decibels of full scale (-120 for
// silence). volume() turns states into one number from 0 (silence) to 1
// (full scale). Held by a std::shared_ptr (its timer is bound to it).

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Callable.h"
#include "platform/core/RunLoop.h"

namespace platform::native {

class AudioInput;

class LevelMeter : public std::enable_shared_from_this<LevelMeter> {
 public:
  struct State {
    double averagePower = -120;
    double peakPower = -120;
  };
  using Action = Callable<void(const std::vector<State>& states)>;
  using ErrorAction = Callable<void(const std::string& error)>;
  static constexpr double kRefreshMs = 100;
  static constexpr double kSilentPower = -120;

  ~LevelMeter();

  void setAction(Action action) { action_ = std::move(action); }
  void setErrorAction(ErrorAction action) { errorAction_ = std::move(action); }
  // Attaches to a running input (starts refreshing); null detaches.
  void setAudioQueue(const AudioInput* input);
  const AudioInput* audioQueue() const { return input_; }

  // Capture thread.
  void measure(const int16_t* samples, size_t count);
  // The states since the last refresh, and a fresh start.
  std::vector<State> takeStates();

  static double volume(const std::vector<State>& states);

 private:
  void refresh();

  const AudioInput* input_ = nullptr;
  RunLoop::Id timer_ = 0;
  Action action_;
  ErrorAction errorAction_;
  std::atomic<uint64_t> count_{0};
  std::atomic<double> sumSquares_{0};
  std::atomic<int> peak_{0};
};

}  // namespace platform::native
