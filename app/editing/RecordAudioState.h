#pragma once
// The states of the voice recorder (RecordAudio::mState).

namespace kestrova::app {

class RecordAudioState {
 public:
  RecordAudioState() = delete;

  static constexpr int NONE = -1;      // nothing recorded yet
  static constexpr int PREPARE = 0;    // idle; a recorded range is known
  static constexpr int RECORDING = 1;  // the microphone records while the range plays
  static constexpr int PREVIEW = 2;    // the recorded range is being replayed
};

}  // namespace kestrova::app
