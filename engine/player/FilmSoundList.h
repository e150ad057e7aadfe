#pragma once
// The film's voice clips with their film times, for the export: either the
// sounds of its "playSound" statements, each from the film time of its step
// to the end of that step ({"alias", "data", "start", "end",
// "soundLength"}), or, for a film with a voice-over track, that one track
// from 0 to its own length ({"alias", "data", "start", "end"}). A sound
// whose bytes are not loaded is left out.

#include <string>

#include "engine/player/ScriptItems.h"
#include "platform/core/Value.h"

namespace tarvine {

class AssetManager;

class FilmSoundList {
 public:
  // The statement sounds of every statement of the film, in order.
  static platform::Value statementSounds(ScriptItems& statements, AssetManager& assets);
  // The voice-over dub, played by the object named sceneAlias (or null).
  static platform::Value voiceOver(const std::string& dub, AssetManager& assets,
                                   const platform::Value& sceneAlias);
};

}  // namespace tarvine
