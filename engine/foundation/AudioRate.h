#pragma once
// Audio quality codes used inside sound file names (id + "_" + MEDIUM + ".mp3").

namespace tarvine {

class AudioRate {
 public:
  static constexpr const char* HIGH = "0900";
  static constexpr const char* MEDIUM = "0600";
};

}  // namespace tarvine
