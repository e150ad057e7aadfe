// A store reply from outside: JSON text decoded, then read by each store
// panel as its first reply (the paged list, the theme list, a theme's
// contents) and as a further page, with the cells built, placed and painted
// (records without a thumbnail paint at once; thumbnail requests are
// dropped). Any shape of reply must leave the panels usable.
#include "app/store/ThemeContentVBox.h"
#include "app/store/ThemeVBox.h"
#include "app/store/VBox.h"
#include "engine/assets/NetworkManager.h"
#include "fuzz/StorePanelStage.h"

namespace {

// A panel's grid and page size, painting into the shared band.
auto grid(int columns, int pageSize, double aspect, platform::BitmapDataRef band) {
  return [=](kestrova::app::Box& panel) {
    panel.HNum = columns;
    panel.requestNum = pageSize;
    panel.aspectRatio = aspect;
    panel.setBitmapData(band);
  };
}

struct Stage : fuzzstage::StorePanelStage {
  Stage() : StorePanelStage([](platform::SceneGraph&) {}) {
    band = platform::BitmapData::create(750, 2400);
    list = place(std::make_shared<kestrova::app::VBox>(), "xingxiangBox", grid(4, 32, 16.0 / 13, band));
    themes = place(std::make_shared<kestrova::app::ThemeVBox>(), "zhutiBox", grid(3, 24, 0.564, band));
    contents = place(std::make_shared<kestrova::app::ThemeContentVBox>(), "zhutiContentBox", grid(0, 0, 0, band));
    themes->separationHeight = 40;
    contents->separationHeight = 40;
  }
  platform::BitmapDataRef band;
  std::shared_ptr<kestrova::app::VBox> list;
  std::shared_ptr<kestrova::app::ThemeVBox> themes;
  std::shared_ptr<kestrova::app::ThemeContentVBox> contents;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Stage stage;
  std::optional<platform::Value> decoded = fuzzstage::decodeReply(data, size);
  if (!decoded) return 0;
  const platform::Value& reply = *decoded;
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
