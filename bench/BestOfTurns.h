#pragma once
// Timing a method against its baseline in the same process: each does its
// frames in turns, alternating, and the best turn of each counts (in ms per
// frame). The number of turns and of frames per turn come from
// "--rounds N" and "--frames N" on the command line, else the defaults.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace bench {

struct Turns {
  int rounds;
  int frames;

  static Turns fromArgs(int argc, char** argv, Turns defaults) {
    for (int i = 1; i + 1 < argc; i += 2) {
      if (!std::strcmp(argv[i], "--rounds")) defaults.rounds = std::max(1, std::atoi(argv[i + 1]));
      if (!std::strcmp(argv[i], "--frames")) defaults.frames = std::max(1, std::atoi(argv[i + 1]));
    }
    return defaults;
  }

  // The best ms per frame of the method [0] and of its baseline [1].
  std::array<double, 2> best(const std::function<void()>& method, const std::function<void()>& baseline) const {
    std::array<double, 2> result{1e300, 1e300};
    const std::function<void()>* both[2] = {&method, &baseline};
    for (int r = 0; r < rounds; ++r)
      for (int m = 0; m < 2; ++m) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) (*both[m])();
        const std::chrono::duration<double, std::milli> dt = std::chrono::steady_clock::now() - t0;
        result[m] = std::min(result[m], dt.count() / frames);
      }
    return result;
  }
};

}  // namespace bench
