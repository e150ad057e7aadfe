#pragma once
// What a character's running actions may change on the character beyond its
// public face: a final action taken (the character's final state and the
// action recorded as the last one it played), the cursor its own pose
// follows, and a report to the player it belongs to.
//
// Implemented by the character (MxBundle) for the BundleActions it owns.

#include <string>

#include "engine/rig/AnimFrameTween.h"
#include "platform/core/Value.h"

namespace tarvine {

class BundleActionsHost {
 public:
  virtual ~BundleActionsHost() = default;

  // The character takes a final action: its final state, and lasta as the
  // action it last played ([id, speed, null, holds]).
  virtual void takeFinalAction(const platform::Value& lasta) = 0;
  // The cursor the character's own pose follows from now on.
  virtual void followCursor(const AnimFrameTweenRef& cursor) = 0;
  // Sends an event to the player that registered itself with the character.
  virtual void reportToPlayer(const std::string& type, const platform::Value& data) = 0;
};

}  // namespace tarvine
