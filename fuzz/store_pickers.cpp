// A featured-list reply from outside: JSON text decoded, then read by the
// action picker (categories of text grids, built a category a frame) and by
// the camera-move picker (a row of thumbnails) as their first reply, with a
// hit test, a pick and a scroll step on each. Thumbnail addresses are
// blanked first, so that nothing is fetched. Any shape of reply must leave
// the pickers usable.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/store/ActionContentVBox.h"
#include "app/store/CameraContentVBox.h"
#include "engine/assets/NetworkManager.h"
#include "engine/foundation/Json.h"
#include "engine/foundation/Ticker.h"
#include "engine/layout/Group.h"
#include "platform/core/RunLoop.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Stage.h"

namespace {

struct Stage {
  Stage() {
    platform::setTraceSink([](const std::string&) {});
    platform::RunLoop::main().useManualClock(0);
    native = std::make_shared<platform::classic::Stage>(750, 1334);
    graph = std::make_shared<platform::SceneGraph>(native, platform::Rectangle(0, 40, 750, 1294));
    tarvine::Ticker::init(graph->stage());
    graph->start();
    root = std::make_shared<tarvine::Group>();
    root->setRootView(root);
    root->setBackgroundColor(0x2B2B2B);
    graph->setRoot(root);
    root->setWidth(750);
    root->setHeight(1294);
    actions = place(std::make_shared<kestrova::app::ActionContentVBox>(), "actionContentBox", 3);
    cameras = place(std::make_shared<kestrova::app::CameraContentVBox>(), "cameraContentBox", 2);
  }
  template <class T>
  std::shared_ptr<T> place(std::shared_ptr<T> panel, const char* alias, int rows) {
    panel->setAlias(alias);
    panel->setRootView(root);
    panel->setY(600);
    panel->setWidth(750);
    panel->setHeight(600);
    panel->textfieldHeight = 25;
    panel->tipFontSize = 28;
    panel->separationHeight = 40;
    panel->paddingLeft = panel->paddingRight = 9;
    panel->gapWidth = panel->gapHeight = 12;
    panel->HNum = 4;
    panel->VNum = rows;
    panel->aspectRatio = 0.564;
    root->addChild(panel);
    platform::RunLoop::main().advance(17);
    return panel;
  }
  void first(kestrova::app::Box& panel, const platform::Value& reply) {
    panel.disposeScreen();
    panel.show();
    panel.init();
    panel.jsonOBJ = reply;
    panel.useJson();
  }

  platform::classic::StageRef native;
  platform::SceneGraphRef graph;
  std::shared_ptr<tarvine::Group> root;
  std::shared_ptr<kestrova::app::ActionContentVBox> actions;
  std::shared_ptr<kestrova::app::CameraContentVBox> cameras;
};

// Blanks every "thumb" of the camera moves' records (nothing is fetched).
void blankThumbnails(const platform::Value& reply) {
  platform::Value coms = reply.get("data").at(0).get("coms");
  if (!coms.isArray()) return;
  for (size_t i = 0; i < coms.length(); ++i) {
    platform::Value record = coms.at(i);
    if (record.isMap()) record.set("thumb", platform::Value(""));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Stage stage;
  platform::Value reply;
  try {
    reply = tarvine::Json::decode(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception&) {
    return 0;
  }
  blankThumbnails(reply);
  stage.first(*stage.actions, reply);
  for (int i = 0; i < 8 && !stage.actions->drawFinish(); ++i) platform::RunLoop::main().advance(17);
  stage.actions->setYrange();
  stage.actions->animation();
  stage.first(*stage.cameras, reply);
  stage.cameras->setXrange();
  stage.cameras->animation();
  platform::RunLoop::main().advance(17);
  tarvine::NetworkManager::instance().cancel();
  return 0;
}
