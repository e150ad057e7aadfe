// Layout XML with every widget registered: parsed, built into a screen on a
// stage (expressions and Script elements run in the bounded evaluator),
// laid out over a few frames and drawn.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "engine/foundation/Ticker.h"
#include "engine/layout/Dimen.h"
#include "engine/layout/UITemplate.h"
#include "engine/widgets/Loading.h"
#include "engine/widgets/Widgets.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/XML.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Stage.h"
#include "platform/tween/Juggler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform;
  // The initializer of a function-local static runs once per process, so the silent trace sink and
  // the view registration are set up on the first input and kept for later ones.
  static const bool ready = [] {
    setTraceSink([](const std::string&) {});
    tarvine::Widgets::registerViews();
    return true;
  }();
  (void)ready;
  XMLRef xml;
  try {
    xml = XML::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception&) {
    return 0;
  }
  // The main loop is shared by all inputs, so it is reset and restarted on a manual clock at 0
  // before anything is built on it.
  RunLoop::main().reset();
  RunLoop::main().useManualClock(0);
  RunLoop::main().setFrameRate(60);
  auto nativeStage = std::make_shared<classic::Stage>(108, 192, 0x484646);
  auto graph = std::make_shared<SceneGraph>(nativeStage, Rectangle(0, 0, 108, 192));
  tarvine::Ticker::init(graph->stage());
  auto profile = std::make_shared<tarvine::Dimen>();
  profile->rx = 108;
  profile->ry = 192;
  auto screen = std::make_shared<tarvine::UITemplate>(profile);
  screen->setLayout(xml);
  // An exception while building or drawing is swallowed here rather than returned on, so the
  // teardown below runs either way.
  try {
    graph->stage()->addChild(screen);
    // At 60 frames a second a frame lasts about 16.7 ms, so 50 covers about three.
    RunLoop::main().advance(50);
    (void)graph->snapshot();
  } catch (const std::exception&) {
  }
  tarvine::Loading::cancel();
  Juggler::main().purge();
  screen->dispose();
  screen.reset();
  graph.reset();
  RunLoop::main().reset();
  // This is static state that outlives the call; putting it back to 1 keeps one input from scaling
  // the next.
  tarvine::Dimen::adaptiveScale = 1;
  return 0;
}
