#pragma once
// Turns a step record into the statements that rebuild the stage it
// describes: per scene an "addScene" and a "switchScene", the camera placed
// at once ("focalTo", "moveTo" with time 0), and per character or prop its
// add statement (the object already in the film's scope placed again, else a
// new one from its id), its "facing" and, when it has one, the last pose of
// its main action ("playLast"). The statements are new, each of delay 0.

#include "engine/foundation/Logger.h"
#include "engine/player/PlayScriptItem.h"
#include "engine/player/StepItemInfo.h"
#include "platform/core/Value.h"

namespace tarvine {

class StepStage {
 public:
  // scope is the film's name scope. A name there that is not a character
  // has its placement skipped, logged to log.
  static PlayScriptItemList statements(const StepItemInfo& record, const platform::Value& scope, Logger& log);
};

}  // namespace tarvine
