// A featured-list reply from outside: JSON text decoded, then read by the
// action picker (categories of text grids, built a category a frame) and by
// the camera-move picker (a row of thumbnails) as their first reply, with a
// hit test, a pick and a scroll step on each. Thumbnail addresses are
// blanked first, so that nothing is fetched. Any shape of reply must leave
// the pickers usable.
#include "app/store/ActionContentVBox.h"
#include "app/store/CameraContentVBox.h"
#include "engine/assets/NetworkManager.h"
#include "engine/foundation/Ticker.h"
#include "fuzz/StorePanelStage.h"

namespace {

// A picker's grid: four columns of `rows` rows.
auto grid(int rows) {
  return [rows](auto& panel) {
    panel.separationHeight = 40;
    panel.HNum = 4;
    panel.VNum = rows;
    panel.aspectRatio = 0.564;
  };
}

struct Stage : fuzzstage::StorePanelStage {
  Stage() : StorePanelStage([](platform::SceneGraph& graph) { tarvine::Ticker::init(graph.stage()); }) {
    actions = place(std::make_shared<kestrova::app::ActionContentVBox>(), "actionContentBox", grid(3));
    cameras = place(std::make_shared<kestrova::app::CameraContentVBox>(), "cameraContentBox", grid(2));
  }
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
  std::optional<platform::Value> decoded = fuzzstage::decodeReply(data, size);
  if (!decoded) return 0;
  const platform::Value& reply = *decoded;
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
