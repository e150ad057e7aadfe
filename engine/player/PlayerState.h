#pragma once
// The player's state codes. The player itself keeps its state in flags; these
// are offered to callers that want a single code.

namespace tarvine {

class PlayerState {
 public:
  static constexpr int STOP = 0;
  static constexpr int PLAY = 1;
  static constexpr int EXPORT = 2;
  static constexpr int RECORD = 3;
  static constexpr int RECORD_PREVIEW = 4;
};

}  // namespace tarvine
