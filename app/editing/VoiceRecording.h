#pragma once
// Puts voice recording into the editor screen: the layout tags "RecordPanel"
// (the hold-to-record panel) and "DubPanel" (the template screen's dubbing
// panel), and the editing controller's recorder set-up,
// which hands the voice recorder (RecordAudio) the application's voice-file
// tools. Run once at start-up, before the stage registers its view tags.

namespace kestrova::app {

class VoiceRecording {
 public:
  VoiceRecording() = delete;

  static void install();
};

}  // namespace kestrova::app
