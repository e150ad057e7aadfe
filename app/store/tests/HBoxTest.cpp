// Row grids: geometry of text and image grids, the pressed look of a text
// cell and its release, pictures loaded only over http(s), disposal.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/store/GridImage.h"
#include "app/store/HBox.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/runtime/BitmapData.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/classic/Sprite.h"
#include "tools/server/LoopbackServer.h"

namespace {

using kestrova::app::GridImage;
using kestrova::app::HBox;
using platform::Value;

// Checks a grid's arithmetic, drawn pixels and picture loading directly, without a panel around
// it. The text tests share three bitmaps lent by the fixture and read the result from the one
// bitmap the grid draws into. The image tests add a local server and look at the grid's children
// instead, one for each record. Every grid here has cells of 100 by 56 with gaps of 10 and 8, so
// columns repeat every 110 pixels and rows every 64.
constexpr uint32_t kPanel = 0xFF2A2830;

// Gives each record a distinct title and id: titles(2) yields 动作0 with id 930 and 动作1 with id 931.
// Zero gives an empty array.
Value titles(int n) {
  Value list = Value::array();
  for (int i = 0; i < n; ++i) list.push(Value::map({{"title", "动作" + std::to_string(i)}, {"id", "93" + std::to_string(i)}}));
  return list;
}

class HBoxTest : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    cell = platform::BitmapData::create(100, 56, true, kPanel);
    // An alpha of 0x99 is 153 of 255, the 60 % that the pressed cell is expected to show.
    alpha = platform::BitmapData::create(100, 56, true, 0x99999999);
    selected = platform::BitmapData::create(100, 56, true, 0xFFFFFFFF);
  }
  // rows is a double so that a fractional row count can be passed in. The grid is returned already
  // drawn.
  std::shared_ptr<HBox> textGrid(int records, double rows = 3) {
    auto grid = std::make_shared<HBox>(4, rows, 100, 56, 30, 10, 8, 0.564, "actionContentBox", titles(records),
                                       cell, alpha, selected, kPanel);
    grid->createTextScreen();
    return grid;
  }
  platform::BitmapDataRef cell, alpha, selected;
};

// records and rows go into the grid; columns and rowsKept are what it must make of them.
struct GeometryCase {
  int records;
  double rows;
  int columns;
  int rowsKept;
};

TEST_F(HBoxTest, SizeFollowsColumnsOfRows) {
  const GeometryCase cases[] = {
      {0, 3, 1, 3},   // an empty grid still has one column
      {1, 3, 1, 3},   {3, 3, 1, 3}, {4, 3, 2, 3}, {13, 3, 5, 3},
      {5, 2.7, 3, 2},  // the row count is taken as an integer
      {5, 0, 5, 1},    // no rows: one row, never a division by zero
  };
  for (const auto& c : cases) {
    auto grid = textGrid(c.records, c.rows);
    SCOPED_TRACE(c.records);
    EXPECT_EQ(grid->length(), c.records);
    EXPECT_EQ(grid->VNum(), c.rowsKept);
    // Columns are records divided by the kept rows, rounded up, and at least one: 13 records in 3
    // rows need 5 columns, or 550 pixels.
    EXPECT_DOUBLE_EQ(grid->occupyWidth(), 110.0 * c.columns);
    EXPECT_DOUBLE_EQ(grid->occupyHeight(), 64.0 * c.rowsKept);
    ASSERT_TRUE(grid->bitmapData());
    EXPECT_EQ(grid->bitmapData()->width(), 110 * c.columns);
    EXPECT_EQ(grid->numChildren(), 1);
  }
}

TEST_F(HBoxTest, RecordsRunDownAColumnThenOnToTheNext) {
  auto grid = textGrid(7);
  struct {
    int index;
    double x, y;
  } cases[] = {{0, 5, 4}, {1, 5, 68}, {2, 5, 132}, {3, 115, 4}, {6, 225, 4}};
  for (const auto& c : cases) {
    // Half a gap precedes each text cell, 5 across and 4 down. Index 6 with 3 rows is column 2,
    // row 0, so x is 2 * 110 + 5 = 225 and y is 4.
    EXPECT_DOUBLE_EQ(grid->textCellOrigin(c.index).x, c.x);
    EXPECT_DOUBLE_EQ(grid->textCellOrigin(c.index).y, c.y);
    EXPECT_DOUBLE_EQ(grid->imageCellOrigin(c.index).y, c.y - 4);  // no half gap above an image row
  }
}

TEST_F(HBoxTest, TextCellsArePlatesOnThePanelColour) {
  auto grid = textGrid(4);
  const auto& bmp = *grid->bitmapData();
  EXPECT_EQ(bmp.getPixel32(1, 1), kPanel);            // the gap around the cells
  // The lent cell bitmap is filled with kPanel, so a different colour here shows that a plate was
  // drawn.
  EXPECT_EQ(bmp.getPixel32(5 + 50, 4 + 2), 0xFF45434Bu);  // a plate's top edge, beside the text
  // This is the centre of slot 5 (column 1, row 2), while four records fill only slots 0 to 3.
  EXPECT_EQ(bmp.getPixel32(115 + 50, 132 + 28), kPanel);  // below the fourth record: no cell
  // Some white text is drawn inside the first plate.
  auto bounds = bmp.getColorBoundsRect(0xFFFFFFFF, 0xFFFFFFFF, true);
  EXPECT_GT(bounds.width, 0);
  // The first column's cells end at 5 + 100 = 105, so the leftmost white pixel must lie before
  // that.
  EXPECT_LT(bounds.x, 105);
}

TEST_F(HBoxTest, PressedCellShowsThroughTheMaskAndReleaseRestoresIt) {
  auto grid = textGrid(4);
  // A copy is needed because hitItem changes the grid's own bitmap in place.
  auto before = grid->bitmapData()->clone();
  grid->hitItem(1);
  const auto& bmp = *grid->bitmapData();
  // The plate at 60 % over the panel colour: 0x45 * 0.6 + 0x2A * 0.4 = 0x3A.
  uint32_t pressed = bmp.getPixel32(5 + 50, 68 + 2);
  // Only the red channel is compared, with a margin of 2 for rounding in the blend.
  EXPECT_NEAR(static_cast<int>((pressed >> 16) & 0xFF), 0x3A, 2);
  EXPECT_EQ(pressed >> 24, 0xFFu);
  // Other cells are untouched.
  EXPECT_EQ(bmp.getPixel32(5 + 50, 4 + 2), before->getPixel32(5 + 50, 4 + 2));
  grid->releseItem(1);
  std::string why;
  // With no tolerance, the release has to bring back the exact pixels, leaving no trace of the
  // mask.
  EXPECT_TRUE(platform::imagesMatch(*before, bmp, 0, 0, &why)) << why;
}

TEST_F(HBoxTest, DisposeFreesTheGridBitmapAndLeavesTheParent) {
  auto parent = std::make_shared<platform::classic::Sprite>();
  auto grid = textGrid(5);
  parent->addChild(grid);
  // The test keeps its own reference, since the grid drops its bitmap on disposal and could not be
  // asked afterwards.
  auto bmp = grid->bitmapData();
  grid->disposeScreen();
  EXPECT_TRUE(bmp->isDisposed());
  EXPECT_FALSE(grid->bitmapData());
  EXPECT_EQ(grid->numChildren(), 0);
  EXPECT_EQ(parent->numChildren(), 0);
  EXPECT_FALSE(cell->isDisposed());  // borrowed bitmaps stay with their owner
}

class HBoxImageTest : public HBoxTest {
 protected:
  void SetUp() override {
    HBoxTest::SetUp();
    // At 40 by 20 the picture has other proportions than the cell, so filling 100 by 56 takes
    // different factors, 2.5 across and 2.8 down.
    auto picture = platform::BitmapData::create(40, 20, true, 0xFF00FF00);
    auto png = platform::PNGCodec::encode(*picture);
    // The handler captures its own copy of the bytes, because picture and png end with SetUp.
    std::string body(reinterpret_cast<const char*>(png->data()), png->length());
    server.route("GET", "/thumb.png", [body](const tools::LoopbackServer::Request&) {
      tools::LoopbackServer::Reply r;
      r.contentType = "image/png";
      r.body = body;
      return r;
    });
    // This request is answered, so it is the decoding that fails and not the transfer.
    server.route("GET", "/broken.png", [](const tools::LoopbackServer::Request&) {
      tools::LoopbackServer::Reply r;
      r.body = "not a picture";
      return r;
    });
    server.start();
  }
  void TearDown() override {
    server.stop();
    HBoxTest::TearDown();
  }
  tools::LoopbackServer server;
};

TEST_F(HBoxImageTest, PicturesLoadOverHttpAndStretchToTheCell) {
  // The good pictures come first and last, so the last one also shows that failures before it do
  // not stop the loading.
  Value moves = Value::array();
  moves.push(Value::map({{"thumb", server.baseUrl() + "/thumb.png"}}));
  moves.push(Value::map({{"thumb", server.baseUrl() + "/broken.png"}}));
  moves.push(Value::map({{"thumb", std::string("file:///etc/passwd")}}));
  moves.push(Value::map({{"thumb", std::string("/etc/hostname")}}));
  moves.push(Value::map({{"thumb", server.baseUrl() + "/thumb.png"}}));
  auto grid = std::make_shared<HBox>(4, 2, 100, 56, 30, 10, 8, 0.564, "cameraContentBox", moves, nullptr, nullptr,
                                     nullptr, kPanel);
  grid->createGIFScreen();
  ASSERT_EQ(grid->numChildren(), 5);
  // Five records in 2 rows make 3 columns: 3 * 110 = 330 wide and 2 * 64 = 128 high.
  EXPECT_DOUBLE_EQ(grid->occupyWidth(), 330);
  EXPECT_DOUBLE_EQ(grid->occupyHeight(), 128);
  auto image = [&](int i) { return std::dynamic_pointer_cast<GridImage>(grid->getChildAt(i)); };
  EXPECT_DOUBLE_EQ(image(1)->y(), 64);
  EXPECT_DOUBLE_EQ(image(2)->x(), 115);
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return image(0)->content() && image(4)->content(); }));
  // The condition is never true, so the loop runs its full 100 ms and gives the other three cells
  // time to show content they must not have.
  platform::RunLoop::main().runUntil([&] { return false; }, 100);
  EXPECT_DOUBLE_EQ(image(0)->width(), 100);
  EXPECT_DOUBLE_EQ(image(0)->height(), 56);
  EXPECT_FALSE(image(1)->content());  // bytes that are no picture leave the cell empty
  EXPECT_FALSE(image(2)->content());  // local files are never read
  EXPECT_FALSE(image(3)->content());
  // Records 0, 1 and 4 each cause a request; the picture used twice is fetched twice.
  EXPECT_EQ(server.countRequests("/"), 3u);
  grid->disposeScreen();
  EXPECT_EQ(grid->numChildren(), 0);
}

}  // namespace
