/*
 * Hands over factories instead of finished objects: each call of a panel factory makes a new
 * panel, and each run of the recorder set-up gives RecordAudio a new AudioHelper.
 */
#include "app/editing/VoiceRecording.h"

#include <memory>

#include "app/editing/DubPanel.h"
#include "app/editing/EditorPortraitAction.h"
#include "app/editing/RecordAudio.h"
#include "app/editing/RecordPanel.h"
#include "app/shell/ApplicationViews.h"
#include "app/shell/AudioHelper.h"

namespace kestrova::app {

void VoiceRecording::install() {
  ApplicationViews::provide("RecordPanel", [] { return std::make_shared<RecordPanel>(); });
  ApplicationViews::provide("DubPanel", [] { return std::make_shared<DubPanel>(); });
  EditorPortraitAction::provideRecorderSetUp(
      [] { RecordAudio::instance()->setAudioHelper(std::make_shared<AudioHelper>()); });
}

}  // namespace kestrova::app
