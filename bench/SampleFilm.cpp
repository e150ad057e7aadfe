/*
 * Builds a complete playing environment in one call: a local server with the film's material, a
 * scene graph, the engine's configuration and ticker, and a player. Each step relies on the ones
 * before it, since the configuration and the film request need the server's address and the player
 * needs the engine's globals. load() then drives the main run loop by hand until the player
 * reports completion or a minute passes.
 */
#include "SampleFilm.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/foundation/Ticker.h"
#include "engine/model/ConfigInfo.h"
#include "engine/rig/MxGlobal.h"
#include "platform/core/RunLoop.h"
#include "platform/scene/classic/Stage.h"
#include "tools/samplegen/SampleMaterials.h"

namespace bench {

namespace sg = samplegen;

bool SampleFilm::load(Ticks ticks) {
  server.serveDirectory("/material", sg::materialRoot());
  service = std::make_unique<tools::FilmService>(server);
  server.start();
  auto nativeStage = std::make_shared<platform::classic::Stage>(854, 480);
  graph = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, 0, 854, 480));
  graph->makeCurrent();
  auto config = tarvine::ConfigInfo::instance();
  {
    std::ifstream in(sg::samplesDir() + "/conf/config.development.json");
    std::stringstream text;
    text << in.rdbuf();
    config->copyJSON(platform::Value::fromJson(text.str()));
  }
  // Set after copyJSON so that the local server's address wins over a value from the file.
  config->loadMaterialUrl = server.baseUrl() + "/material";
  tarvine::MxGlobal::initialization();
  if (ticks == Ticks::Stage)
    tarvine::Ticker::init(graph->stage());
  else
    tarvine::Ticker::init();

  player = std::make_shared<tarvine::Player>();
  graph->setRoot(player);
  player->setWidth(854);
  player->setHeight(480);
  bool complete = false;
  // Registered before loadRemote so that the event cannot be missed.
  player->addEventListener(tarvine::Player::EVENT_TYPE_LOAD_COMPLETE,
                           platform::makeListener([&complete](platform::Event&) { complete = true; }));
  player->loadRemote(tarvine::Text(sg::FILM_ID),
                     tarvine::Text(server.baseUrl() + "/material/" + sg::filmPath(sg::FILM_ID)),
                     platform::Value::map({{"X-TOKEN-ID", platform::Value("bench")}}));
  platform::RunLoop& loop = platform::RunLoop::main();
  // The limit uses real time because the run loop's manual clock moves only when advanced here.
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!complete && std::chrono::steady_clock::now() < guard) {
    // Advancing moves the timers on by 10 ms; runUntil then lets the loop handle pending work and
    // returns early once loading is complete.
    loop.advance(10);
    loop.runUntil([&] { return complete; }, 2);
  }
  if (!complete) {
    std::fprintf(stderr, "the sample film did not load\n");
    return false;
  }
  for (int i = 0; i < 20; ++i) loop.advance(10);  // the deferred resume
  return true;
}

}  // namespace bench
