#pragma once
// The sample film for the benches: served by the loopback stand-in and
// loaded into a player that fills a stage of the film's own size (854 x 480,
// the film root at scale 1), with the sample configuration and the engine
// ticker on that stage's frames or on the run loop's. The caller puts the
// run loop on its manual clock first; load() moves it until the film has
// loaded ("load.complete") and its deferred resume has run.

#include <memory>

#include "engine/player/Player.h"
#include "platform/scene/SceneGraph.h"
#include "tools/server/FilmService.h"
#include "tools/server/LoopbackServer.h"

namespace bench {

struct SampleFilm {
  tools::LoopbackServer server;
  std::unique_ptr<tools::FilmService> service;
  std::shared_ptr<platform::SceneGraph> graph;
  std::shared_ptr<tarvine::Player> player;

  enum class Ticks { Stage, RunLoop };

  // False (with a message on stderr) when the film did not load within a minute.
  bool load(Ticks ticks = Ticks::Stage);
};

}  // namespace bench
