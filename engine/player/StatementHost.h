#pragma once
// What a statement runner needs of the player whose film it runs: the film's
// scope, the objects a statement names besides the scope's (the film root,
// the camera, the subtitle), whether sound and subtitle statements are to be
// skipped, and taking in a scene object a "register.add" call made.
//
// Implemented by the player; the runner holds it for its own lifetime, which
// the player's bounds.

#include <memory>

#include "engine/rig/MxObject.h"
#include "platform/core/Value.h"

namespace tarvine {

class MxSprite;

class StatementHost {
 public:
  virtual ~StatementHost() = default;

  // The film's scope: the objects and values its statements name.
  virtual platform::Value filmScope() const = 0;
  // The film root, camera and subtitle (null before a film is built).
  virtual MxObjectRef filmRoot() const = 0;
  virtual MxObjectRef filmCamera() const = 0;
  virtual MxObjectRef filmSubtitle() const = 0;
  // Whether "playSound" statements give way (a voice-over track is on, or the player is silent).
  virtual bool statementSoundsMuted() const = 0;
  // Whether subtitles are shown (a subtitle "play" is skipped when not).
  virtual bool subtitlesShown() const = 0;
  // Ties the ends of the sprite's actions to the player and announces it ("runtimeRegister").
  virtual void adoptRegistered(const std::shared_ptr<MxSprite>& sprite, const platform::Value& made) = 0;
};

}  // namespace tarvine
