// The camera-move picker against the stand-in's featured camera moves: one
// row of thumbnails under its caption, a tap picks the move with its
// duration, drags move the row sideways only, the editor is never paused.

#include <cmath>

#include "PanelStage.h"
#include "app/store/GridImage.h"
#include "app/store/StoreRequests.h"

namespace panelstest {
namespace {

using kestrova::app::CameraContentVBox;
using kestrova::app::GridImage;
using platform::Value;

// Opens the list on a panel, feeds it touches and server replies, and checks its layout, picking,
// dragging and empty state. openList subscribes to the list's events and waits for the row to
// exist; cell then turns a record index into the point to touch. The listeners fill events and
// picks, which the tests read after the finger lifts. A parameterised subclass repeats the opening
// for each profile and compares pictures.
class CameraListTest : public PanelStage {
 protected:
  std::shared_ptr<CameraContentVBox> openList(const Profile& p, const std::string& url = "") {
    open(p);
    auto list = view<CameraContentVBox>("cameraContentBox");
    list->url = url.empty() ? kestrova::app::StoreRequests::featured("camera") : url;
    list->HNum = 4;
    list->VNum = 2;
    list->aspectRatio = 0.564;
    list->show();
    showPanel(*list);
    list->init();
    // stopPlayer and resumePlayer are recorded so that a test can prove they did not come.
    for (const char* type : {"addMaterial", "stopPlayer", "resumePlayer"})
      list->addEventListener(type, platform::callable_fn<void(platform::Event&)>(owner_.get(), [this](platform::Event& e) {
                               events.push_back(e.type());
                               if (e.type() == "addMaterial") picks.push_back(e.data());
                             }));
    EXPECT_TRUE(advanceUntil([&] { return list->hBox0() != nullptr; }));
    return list;
  }
  // One cell without content makes this false, so a single failed thumbnail keeps the waiting test
  // from passing. A row without children counts as loaded.
  bool thumbnailsLoaded(const CameraContentVBox& list) const {
    for (const auto& child : list.hBox0()->children())
      if (!std::dynamic_pointer_cast<GridImage>(child)->content()) return false;
    return true;
  }
  // imageCellOrigin is relative to the row, so the row's position and the panel's y are added;
  // half an item more gives the cell's centre.
  platform::Point cell(const CameraContentVBox& list, int i) const {
    platform::Point o = list.hBox0()->imageCellOrigin(i);
    return platform::Point(list.hBox0()->x() + o.x + list.ItemWidth / 2,
                           list.nativePanel->y() + list.hBox0()->y() + o.y + list.ItemHeight / 2);
  }
  std::vector<std::string> events;
  std::vector<Value> picks;
};

TEST_F(CameraListTest, RowOfThumbnailsUnderItsCaption) {
  auto list = openList(kProfiles[0]);
  EXPECT_EQ(list->separation0()->textField()->text(), "镜头动作");
  EXPECT_EQ(list->hBox0()->length(), sg::STORE_CAMERA_MOVES);
  EXPECT_EQ(list->hBox0()->numChildren(), sg::STORE_CAMERA_MOVES);
  EXPECT_DOUBLE_EQ(list->hBox0()->y(), list->paddingTop + list->separationHeight + list->gapHeight);
  // The cell sizes are measured only once the pictures are in, so they are the sizes after
  // loading.
  ASSERT_TRUE(advanceUntil([&] { return thumbnailsLoaded(*list); }));
  auto first = std::dynamic_pointer_cast<GridImage>(list->hBox0()->getChildAt(0));
  EXPECT_NEAR(first->width(), list->ItemWidth, 1e-6);
  EXPECT_NEAR(first->height(), list->ItemHeight, 1e-6);
}

TEST_F(CameraListTest, TapPicksTheMoveWithItsDuration) {
  auto list = openList(kProfiles[0]);
  // dataArray and the row's children share one index: record 3 is also child 3.
  Value record = list->dataArray().at(3);
  auto at = cell(*list, 3);
  down(at.x, at.y);
  EXPECT_DOUBLE_EQ(list->hBox0()->getChildAt(3)->alpha(), 0.6);
  // Lifting the finger 5 pixels away on both axes still counts as a tap.
  up(at.x + 5, at.y + 5);
  EXPECT_DOUBLE_EQ(list->hBox0()->getChildAt(3)->alpha(), 1);
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].get("key").toString(), record.get("id").toString());
  // The type is checked separately because the comparison below converts both sides to numbers.
  EXPECT_TRUE(picks[0].get("duration").isNumber());
  EXPECT_EQ(picks[0].get("duration").toNumber(), record.get("extdata").get("duration").toNumber());
  EXPECT_TRUE(traced("选择镜头：" + record.get("title").toString()));
  // The camera list never pauses the editor.
  EXPECT_EQ(events, (std::vector<std::string>{"addMaterial"}));
}

TEST_F(CameraListTest, DragsMoveTheRowSidewaysOnly) {
  auto list = openList(kProfiles[0]);
  double x0 = list->hBox0()->x(), y0 = list->hBox0()->y(), panelY = list->nativePanel->y();
  auto at = cell(*list, 0);
  // Pulled right past its start, the row shows a third of the overshoot, then springs back.
  down(at.x, at.y);
  move(at.x + 45, at.y);
  move(at.x + 90, at.y);
  // The finger is 90 pixels right of where it went down, and a third of that is 30.
  EXPECT_NEAR(list->hBox0()->x(), x0 + 30, 1e-6);
  up(at.x + 90, at.y);
  // The spring needs frames to run out; the row must then rest exactly at x0.
  frames(300);
  EXPECT_DOUBLE_EQ(list->hBox0()->x(), x0);
  // A slanted drag to the left moves the row by its horizontal part only.
  down(at.x, at.y);
  move(at.x - 60, at.y + 80);
  // The drag goes further down (160) than left (120), yet neither the row nor the panel may change
  // its y.
  move(at.x - 120, at.y + 160);
  EXPECT_DOUBLE_EQ(list->hBox0()->y(), y0);
  EXPECT_DOUBLE_EQ(list->nativePanel->y(), panelY);
  EXPECT_LT(list->hBox0()->x(), x0);
  up(at.x - 120, at.y + 160);
  EXPECT_TRUE(picks.empty());  // moved too far for a tap
  frames(300);
  // Once it has settled, the row must lie within its scroll limits, wherever the release left it.
  EXPECT_GE(list->hBox0()->x(), list->Xmin());
  EXPECT_LE(list->hBox0()->x(), list->Xmax());
}

TEST_F(CameraListTest, ReplyWithoutMovesGivesAnEmptyRow) {
  // The route must exist before openList, which sends the request.
  server_->route("GET", "/test/no-moves", [](const tools::LoopbackServer::Request&) {
    tools::LoopbackServer::Reply r;
    r.contentType = "application/json";
    r.body = "{\"data\": []}";
    return r;
  });
  // openList waits for hBox0, so an empty reply must still create a row.
  auto list = openList(kProfiles[0], server_->baseUrl() + "/test/no-moves");
  EXPECT_EQ(list->hBox0()->length(), 0);
  tap(list->width() / 2, list->nativePanel->y() + list->hBox0()->y() + 20);
  EXPECT_TRUE(picks.empty());
}

class CameraListPicture : public CameraListTest, public ::testing::WithParamInterface<Profile> {};

TEST_P(CameraListPicture, MatchesReference) {
  auto list = openList(GetParam());
  ASSERT_TRUE(advanceUntil([&] { return thumbnailsLoaded(*list); }));
  frames(1);
  expectPicture("camera-list");
}

INSTANTIATE_TEST_SUITE_P(Profiles, CameraListPicture, ::testing::ValuesIn(kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace panelstest
