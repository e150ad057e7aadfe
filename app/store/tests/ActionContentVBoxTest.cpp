// The action picker against the stand-in's featured actions: categories
// built one a frame, a tap picks the action under the finger, drags scroll
// the stack or one category's row, releases spring back or glide.

#include <cmath>

#include "PanelStage.h"
#include "app/store/StoreRequests.h"

namespace panelstest {
namespace {

using kestrova::app::ActionContentVBox;
using platform::Value;

// Fixture for a finished action list. openList returns once the build is complete, with its player
// and pick events collected in events. That log is not cleared after the build, so a test that
// counts from zero relies on building sending none of the three.
class ActionListTest : public PanelStage {
 protected:
  // Opens the list as the store controller does and waits until it is built.
  std::shared_ptr<ActionContentVBox> openList(const Profile& p, const std::string& url = "") {
    open(p);
    auto list = view<ActionContentVBox>("actionContentBox");
    // An empty url means the featured actions; tests that need other data pass a loopback route of
    // their own.
    list->url = url.empty() ? kestrova::app::StoreRequests::featured("action") : url;
    list->HNum = 4;
    list->VNum = 3;
    list->aspectRatio = 0.564;
    list->show();
    showPanel(*list);
    list->init();
    listen(list);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void.
    EXPECT_TRUE(advanceUntil([&] { return list->drawFinish(); }));
    frames(2);
    return list;
  }
  void listen(const std::shared_ptr<ActionContentVBox>& list) {
    for (const char* type : {"addMaterial", "stopPlayer", "resumePlayer"})
      list->addEventListener(type, platform::callable_fn<void(platform::Event&)>(owner_.get(), [this](platform::Event& e) {
                               // The key is joined to the event name, so one string comparison
                               // checks both what was sent and in which order.
                               events.push_back(e.type() == "addMaterial" ? "addMaterial " + e.data().get("key").toString()
                                                                          : e.type());
                             }));
  }
  // The stage point of cell i of category k (its middle).
  platform::Point cell(const ActionContentVBox& list, int k, int i) const {
    const auto& grid = list.hBoxVector()[static_cast<size_t>(k)];
    platform::Point o = grid->textCellOrigin(i);
    // Sideways scrolling moves the grid's x and vertical scrolling the native panel's y, so both
    // are read here. The point holds for the present scroll position; take it again after a
    // scroll.
    return platform::Point(grid->x() + o.x + list.ItemWidth / 2,
                           list.nativePanel->y() + grid->y() + o.y + list.ItemHeight / 2);
  }
  std::vector<std::string> events;
};

TEST_F(ActionListTest, BuildsOneCategoryAFrameFromTheFeaturedHost) {
  open(kProfiles[0]);
  auto list = view<ActionContentVBox>("actionContentBox");
  list->url = kestrova::app::StoreRequests::featured("action");
  list->HNum = 4;
  list->VNum = 3;
  list->aspectRatio = 0.564;
  list->show();
  showPanel(*list);
  list->init();
  // dataLength() is negative until a reply has been read and 0 when the reply holds no categories,
  // so this wait ends on either kind of reply.
  ASSERT_TRUE(advanceUntil([&] { return list->dataLength() >= 0; }));
  EXPECT_EQ(list->dataLength(), sg::STORE_ACTION_GROUPS);
  EXPECT_FALSE(list->drawFinish());
  // The first category is built along with the arrival of the data, the second one frame later.
  // This needs sample data with at least two groups.
  EXPECT_EQ(list->hBoxVector().size(), 1u);
  frames(1);
  EXPECT_EQ(list->hBoxVector().size(), 2u);
  ASSERT_TRUE(advanceUntil([&] { return list->drawFinish(); }));
  ASSERT_EQ(list->hBoxVector().size(), static_cast<size_t>(sg::STORE_ACTION_GROUPS));
  // The featured list came from the second host.
  EXPECT_EQ(server_->countRequests("/mobile.php"), 1u);
  // A category takes its separator, its grid and two gaps. The first grid's height can stand for
  // the others because the groups have equal counts and three rows.
  double pitch = list->separationHeight + list->hBoxVector()[0]->occupyHeight() + 2 * list->gapHeight;
  for (int k = 0; k < sg::STORE_ACTION_GROUPS; ++k) {
    EXPECT_NEAR(list->separationVector()[k]->y(), list->paddingTop + k * pitch, 1e-9);
    EXPECT_EQ(list->hBoxVector()[k]->length(), sg::STORE_ACTIONS_PER_GROUP);
    EXPECT_EQ(list->hBoxVector()[k]->VNum(), 3);
  }
  // A cell gets a quarter of the padded width (HNum is 4) less one gap, rounded down to a whole
  // pixel: an inner width of 1003 with a gap of 10 gives floor(250.75 - 10) = 240.
  EXPECT_EQ(list->ItemWidth, std::floor((list->width() - list->paddingLeft - list->paddingRight) / 4 - list->gapWidth));
}

TEST_F(ActionListTest, TapPicksTheActionUnderTheFinger) {
  auto list = openList(kProfiles[0]);
  // Cell i of a category shows entry i of its "coms", so the record tapped below is the one read
  // here.
  Value record = list->jsonOBJ.get("data").at(0).get("coms").at(4);
  auto at = cell(*list, 0, 4);
  tap(at.x, at.y);
  // ASSERT stops the test before the indexing below could run past a shorter log.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], "stopPlayer");
  EXPECT_EQ(events[1], "addMaterial " + record.get("id").toString());
  EXPECT_EQ(events[2], "resumePlayer");
  EXPECT_TRUE(traced("选择动作：" + record.get("title").toString()));
  EXPECT_TRUE(traced("选择4"));
}

TEST_F(ActionListTest, ShortDragsStillPickAndLongOnesOnlyScroll) {
  struct Case {
    double dx, dy;
    bool picks;
  } cases[] = {
      {2, 1, true},    // 3 pixels: no direction, a tap
      {0, 15, true},   // decided just over 3 pixels, released 11 from the new start
      {0, 40, false},  // a scroll
      {25, 0, true},   // sideways: 17 from where the direction was decided
      {45, 0, false},
  };
  auto list = openList(kProfiles[0]);
  for (const auto& c : cases) {
    events.clear();
    // The list is shared by the cases and an earlier drag may have scrolled it, so the cell's
    // place is worked out anew.
    auto at = cell(*list, 0, 0);
    down(at.x, at.y);
    // The drag comes in two moves because the distance that matters is counted from where the
    // direction was decided. For 45 sideways that is at 15, leaving 30, too far for a pick; for 25
    // it is at about 8, leaving about 17, which still picks.
    move(at.x + c.dx / 3, at.y + c.dy / 3);
    move(at.x + c.dx, at.y + c.dy);
    up(at.x + c.dx, at.y + c.dy);
    // The wait also lets the closing "resumePlayer" arrive before the log is read.
    frames(120);  // any fling comes to rest
    bool picked = std::find_if(events.begin(), events.end(), [](const std::string& e) {
                    return e.rfind("addMaterial", 0) == 0;
                  }) != events.end();
    EXPECT_EQ(picked, c.picks) << c.dx << "," << c.dy;
    EXPECT_EQ(events.front(), "stopPlayer");
    EXPECT_EQ(events.back(), "resumePlayer");
  }
}

TEST_F(ActionListTest, StackFollowsAThirdOfTheOvershootAndSpringsBack) {
  auto list = openList(kProfiles[0]);
  double top = list->nativePanel->y();
  auto at = cell(*list, 0, 0);
  down(at.x, at.y);
  move(at.x, at.y + 30);
  move(at.x, at.y + 120);
  EXPECT_EQ(list->moveDirection(), "v");
  // 90 pixels past the top (the start was taken again where the direction was decided): a third shows.
  EXPECT_NEAR(list->nativePanel->y(), top + 90.0 / 3, 1e-6);
  up(at.x, at.y + 120);
  frames(200);
  // The spring has to land on the bound itself; a stack that merely came close would fail here.
  EXPECT_DOUBLE_EQ(list->nativePanel->y(), top);
}

TEST_F(ActionListTest, NarrowCategoriesDoNotScrollSideways) {
  auto list = openList(kProfiles[0]);
  auto at = cell(*list, 0, 1);
  double x0 = list->hBoxVector()[0]->x();
  down(at.x, at.y);
  // This first move settles the direction as sideways; the next pulls the row a further 180
  // pixels.
  move(at.x - 20, at.y);
  move(at.x - 200, at.y);
  EXPECT_EQ(list->moveDirection(), "h");
  // Equal bounds mean there is no room to scroll. The row still gives way under the finger, but
  // has to be back at its start after the release.
  EXPECT_DOUBLE_EQ(list->Xmin(), list->Xmax());
  EXPECT_LT(list->hBoxVector()[0]->x(), x0);
  up(at.x - 200, at.y);
  frames(200);
  EXPECT_DOUBLE_EQ(list->hBoxVector()[0]->x(), x0);
}

TEST_F(ActionListTest, WideCategoryScrollsSidewaysAndGlides) {
  // A category of 40 actions: 14 columns of 3.
  Value coms = Value::array();
  for (int i = 0; i < 40; ++i) coms.push(Value::map({{"id", sg::storeId("93", i + 1)}, {"title", "动作" + std::to_string(i)}}));
  std::string body = Value::map({{"data", Value::array({Value::map({{"title", "很多"}, {"coms", coms}})})}}).toJson();
  // The body is captured by value, as the handler runs when the request comes in.
  server_->route("GET", "/test/wide-actions", [body](const tools::LoopbackServer::Request&) {
    tools::LoopbackServer::Reply r;
    r.contentType = "application/json";
    r.body = body;
    return r;
  });
  auto list = openList(kProfiles[0], server_->baseUrl() + "/test/wide-actions");
  const auto& grid = list->hBoxVector()[0];
  auto at = cell(*list, 0, 4);
  down(at.x, at.y);
  // Six even steps of 40 pixels leave the row moving at the release, which is what the glide
  // continues from.
  for (int i = 1; i <= 6; ++i) move(at.x - 40 * i, at.y);
  EXPECT_LT(list->Xmin(), list->Xmax());
  double released = grid->x();
  up(at.x - 240, at.y);
  // Few enough frames that the row is still on its way when it is compared with the release
  // position.
  frames(3);
  EXPECT_LT(grid->x(), released);  // it glides on
  frames(300);
  EXPECT_GE(grid->x(), list->Xmin());
  EXPECT_LE(grid->x(), list->Xmax());
  // Pulled past the far end it comes back to the bound.
  down(at.x, at.y);
  for (int i = 1; i <= 10; ++i) move(at.x - 400 * i, at.y);
  up(at.x - 4000, at.y);
  frames(300);
  EXPECT_DOUBLE_EQ(grid->x(), list->Xmin());
}

TEST_F(ActionListTest, MissingDataStaysUsable) {
  server_->route("GET", "/test/no-actions", [](const tools::LoopbackServer::Request&) {
    tools::LoopbackServer::Reply r;
    r.contentType = "application/json";
    r.body = "{\"other\": 1}";
    return r;
  });
  auto list = openList(kProfiles[0], server_->baseUrl() + "/test/no-actions");
  // Zero, not -1: the reply counts as read but empty, so the build finishes and openList does not
  // wait in vain.
  EXPECT_EQ(list->dataLength(), 0);
  EXPECT_TRUE(list->drawFinish());
  // A point on the panel is chosen directly, because cell() would index a category that does not
  // exist.
  auto at = platform::Point(list->width() / 2, list->nativePanel->y() + 200);
  tap(at.x, at.y);
  EXPECT_EQ(events, (std::vector<std::string>{"stopPlayer", "resumePlayer"}));
}

TEST_F(ActionListTest, DisposeFreesTheGridsAndAnInitAsksAgain) {
  auto list = openList(kProfiles[0]);
  auto grid = list->hBoxVector()[0];
  // Fetched before the disposal, since afterwards there is no grid left in the list to ask for it.
  auto bmp = grid->bitmapData();
  list->disposeScreen();
  EXPECT_TRUE(bmp->isDisposed());
  EXPECT_TRUE(list->hBoxVector().empty());
  // Back to the value that means no reply has been read, which is what the wait in the first test
  // tells apart from an empty list.
  EXPECT_EQ(list->dataLength(), -1);
  list->show();
  showPanel(*list);
  // The url and the grid settings are not given again: they outlive the disposal, and the second
  // request shows that the old reply is not reused.
  list->init();
  ASSERT_TRUE(advanceUntil([&] { return list->drawFinish(); }));
  EXPECT_EQ(server_->countRequests("/mobile.php"), 2u);
}

// Runs the picture comparison once per device profile, on top of the same list fixture.
class ActionListPicture : public ActionListTest, public ::testing::WithParamInterface<Profile> {};

TEST_P(ActionListPicture, MatchesReference) {
  auto list = openList(GetParam());
  expectPicture("action-list");
  // The pressed look of a cell while the finger is down.
  auto at = cell(*list, 0, 1);
  down(at.x, at.y);
  expectPicture("action-list-pressed");
  // Ends the touch, so none is left open when the fixture is torn down.
  up(at.x, at.y);
}

// The names go into the test names, so a profile's name has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Profiles, ActionListPicture, ::testing::ValuesIn(kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace panelstest
