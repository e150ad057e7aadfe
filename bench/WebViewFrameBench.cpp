// Per-frame cost of keeping the native page view's visibility in step with
// the web view control: the control's frame handler (walk up its ancestors,
// then the native "show" through the extension context) against the same
// walk calling the native controller directly, in the same process.
// Headless: the page view is inert without a display.
//
//   webview_frame_bench [frames] [depth]   (default 200000 12)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bridge/native/ExtensionEntry.h"
#include "bridge/native/UIWebViewController.h"
#include "bridge/stage/WebViewBridge.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/classic/Stage.h"

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 200000;
  const int depth = argc > 2 ? std::atoi(argv[2]) : 12;
  kestrova::native::declareExtension();
  auto nativeStage = std::make_shared<platform::classic::Stage>(750, 1334, 0x484646);
  auto graph = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, 40, 750, 1294));
  graph->makeCurrent();
  auto root = std::make_shared<platform::Sprite>();
  graph->setRoot(root);
  std::vector<std::shared_ptr<platform::Sprite>> chain{root};
  for (int i = 1; i < depth; ++i) {
    auto s = std::make_shared<platform::Sprite>();
    chain.back()->addChild(s);
    chain.push_back(s);
  }
  auto bridge = kestrova::app::WebViewBridge::create();
  chain.back()->addChild(bridge);

  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) bridge->dispatchEventWith(platform::scene_event::ENTER_FRAME);
  const double control = msSince(start);

  auto& controller = kestrova::native::UIWebViewController::sharedManager();
  int hidden = 0;
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    const platform::DisplayObject* node = bridge.get();
    bool visible = true;
    for (; node; node = node->parent()) visible = visible && node->visible();
    if (visible) {
      controller.show();
    } else {
      controller.close();
      ++hidden;
    }
  }
  const double direct = msSince(start);
  std::printf("%d frames, control %d deep (%d hidden)\n", frames, depth, hidden);
  std::printf("control's frame handler:  %8.3f us/frame\n", control * 1000 / frames);
  std::printf("direct controller call:   %8.3f us/frame\n", direct * 1000 / frames);
  std::printf("ratio control / direct:   %8.2f\n", control / direct);
  bridge->dispose();
  return 0;
}
