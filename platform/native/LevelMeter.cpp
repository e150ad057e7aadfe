/*
 * Sums up captured samples in atomics on the capture thread and turns them into decibels on the
 * main loop. The timer's refresh empties the sums through takeStates, so each state covers one
 * interval.
 */
#include "platform/native/LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::native {

namespace {
// Zero has no logarithm, so it gets the floor, which also bounds very small values; 0.5 gives
// about -6 dB.
double decibels(double linear) {
  return linear <= 0 ? LevelMeter::kSilentPower : std::max(LevelMeter::kSilentPower, 20 * std::log10(linear));
}
}  // namespace

LevelMeter::~LevelMeter() {
  if (timer_ != 0) RunLoop::main().clearTimer(timer_);
}

void LevelMeter::setAudioQueue(const AudioInput* input) {
  input_ = input;
  if (input_ && timer_ == 0) {
    // Drops leftovers, so the first refresh covers only sound measured after attaching.
    takeStates();
    timer_ = RunLoop::main().setInterval(kRefreshMs, callable_mp(this, &LevelMeter::refresh));
  } else if (!input_ && timer_ != 0) {
    RunLoop::main().clearTimer(timer_);
    timer_ = 0;
  }
}

void LevelMeter::measure(const int16_t* samples, size_t count) {
  double squares = 0;
  int peak = 0;
  for (size_t i = 0; i < count; ++i) {
    // Widened to int first, since the magnitude of -32768 does not fit int16_t.
    const int v = std::abs(static_cast<int>(samples[i]));
    peak = std::max(peak, v);
    squares += static_cast<double>(v) * v;
  }
  sumSquares_.store(sumSquares_.load() + squares);  // one capture thread writes
  count_ += count;
  if (peak > peak_.load()) peak_.store(peak);
}

std::vector<LevelMeter::State> LevelMeter::takeStates() {
  const uint64_t count = count_.exchange(0);
  const double squares = sumSquares_.exchange(0);
  const int peak = peak_.exchange(0);
  State state;
  // Without samples the state keeps its silent defaults, and nothing is divided by zero.
  if (count > 0) {
    state.averagePower = decibels(std::sqrt(squares / static_cast<double>(count)) / 32768.0);
    state.peakPower = decibels(peak / 32768.0);
  }
  return {state};
}

double LevelMeter::volume(const std::vector<State>& states) {
  if (states.empty()) return 0;
  double sum = 0;
  // Averages amplitudes, not decibels: states at 0 and -20 dB give (1 + 0.1) / 2 = 0.55.
  for (const State& s : states) sum += std::pow(10.0, s.averagePower / 20);
  return std::clamp(sum / static_cast<double>(states.size()), 0.0, 1.0);
}

void LevelMeter::refresh() {
  auto states = takeStates();
  if (action_) action_(states);
}

}  // namespace platform::native
