// A store reply from outside: JSON text decoded, then read by each store
// panel as its first reply (the paged list, the theme list, a theme's
// contents) and as a further page, with the cells built, placed and painted
// (records without a thumbnail paint at once; thumbnail requests are
// dropped). Any shape of reply must leave the panels usable.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/store/ThemeContentVBox.h"
#include "app/store/ThemeVBox.h"
#include "app/store/VBox.h"
#include "engine/assets/NetworkManager.h"
#include "engine/foundation/Json.h"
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
    root = std::make_shared<tarvine::Group>();
    root->setRootView(root);
    root->setBackgroundColor(0x2B2B2B);
    graph->setRoot(root);
    root->setWidth(750);
    root->setHeight(1294);
    band = platform::BitmapData::create(750, 2400);
    list = place(std::make_shared<kestrova::app::VBox>(), "xingxiangBox", 4, 32, 16.0 / 13);
    themes = place(std::make_shared<kestrova::app::ThemeVBox>(), "zhutiBox", 3, 24, 0.564);
    contents = place(std::make_shared<kestrova::app::ThemeContentVBox>(), "zhutiContentBox", 0, 0, 0);
    themes->separationHeight = 40;
    contents->separationHeight = 40;
  }
  template <class T>
  std::shared_ptr<T> place(std::shared_ptr<T> panel, const char* alias, int columns, int pageSize, double aspect) {
    panel->setAlias(alias);
    panel->setRootView(root);
    panel->setY(600);
    panel->setWidth(750);
    panel->setHeight(600);
    panel->textfieldHeight = 25;
    panel->tipFontSize = 28;
    panel->paddingLeft = panel->paddingRight = 9;
    panel->gapWidth = panel->gapHeight = 12;
    panel->HNum = columns;
    panel->requestNum = pageSize;
    panel->aspectRatio = aspect;
    panel->setBitmapData(band);
    root->addChild(panel);
    platform::RunLoop::main().advance(17);
    return panel;
  }
  // The panel built afresh and given the reply as its first one.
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
  platform::BitmapDataRef band;
  std::shared_ptr<kestrova::app::VBox> list;
  std::shared_ptr<kestrova::app::ThemeVBox> themes;
  std::shared_ptr<kestrova::app::ThemeContentVBox> contents;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Stage stage;
  platform::Value reply;
  try {
    reply = tarvine::Json::decode(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception&) {
    return 0;
  }
  stage.first(*stage.list, reply);
  stage.list->decodeMoreJSONHandler(reply);
  stage.list->updata();
  stage.first(*stage.themes, reply);
  stage.themes->updata();
  stage.first(*stage.contents, reply);
  stage.contents->setYrange();
  platform::RunLoop::main().advance(17);
  tarvine::NetworkManager::instance().cancel();
  return 0;
}
