// Store cells: titles shortened by panel, prices, the music icon, thumbnails
// only over http(s), the placeholder, blocks laid out as grids, and the
// cell containers.

#include <gtest/gtest.h>

#include "StoreStage.h"
#include "TestBox.h"
#include "app/store/ItemBox.h"
#include "app/store/StorePictures.h"
#include "app/store/StoreRequests.h"
#include "platform/scene/ImageCompare.h"

namespace {

using kestrova::app::Item;
using kestrova::app::ItemBox;
using kestrova::app::ItemContainer;
using kestrova::app::StoreRequests;
using platform::Value;

// Builds a record in the shape the cells read. The id is text because its 21 digits are more than
// a 64-bit integer can hold.
Value record(const std::string& title, Value price = Value(0), const std::string& thumb = "http://x/t.png") {
  return Value::map({{"id", "200000000000000000009"}, {"title", title}, {"price", price}, {"thumb", thumb},
                     {"copyright", "©"}});
}

// Each panel type has its own limit, and a longer title is cut to the limit with "…" added after
// it. A title of exactly the limit stays whole: in xingxiangBox five characters pass and six
// become five plus "…". The limit counts characters, not bytes, since a Chinese character takes
// three bytes in UTF-8. The musicBox title of ten characters is not cut.
TEST(ItemTest, TitlesAreShortenedByThePanelTheyBelongTo) {
  struct Case {
    const char* type;
    const char* title;
    const char* shown;
  } cases[] = {
      {"xingxiangBox", "一二三四五六", "一二三四五…"}, {"xingxiangBox", "一二三四五", "一二三四五"},
      {"daojuBox", "abcdef", "abcde…"},                {"zhutiBox", "一二三四五六七八", "一二三四五六七…"},
      {"changjingBox", "一二三四五六七", "一二三四五六七"}, {"musicBox", "一二三四五六七八九十", "一二三四五六七八九十"},
  };
  for (const auto& c : cases) {
    Item item(c.type, 1, record(c.title), nullptr);
    EXPECT_EQ(item.title, c.shown) << c.type << " " << c.title;
  }
}

TEST(ItemTest, PricesOfZeroAsNumberOrTextAreFree) {
  // The number 0 and the text "0" must read alike, because a price can come as either. Other
  // prices keep their digits, so 3 becomes "3" and "2.5" stays as it is.
  struct Case {
    Value price;
    const char* shown;
  } cases[] = {{Value(0), "免费"}, {Value("0"), "免费"}, {Value(3), "3"}, {Value("2.5"), "2.5"}};
  for (const auto& c : cases) EXPECT_EQ(Item("daojuBox", 1, record("t", c.price), nullptr).price, c.shown);
}

TEST(ItemTest, AnEmptyCellAndMissingFieldsReadAsEmpty) {
  // A null record still makes a usable cell, with an empty id and nullish data.
  Item empty("xingxiangBox", 1, Value(nullptr), nullptr);
  EXPECT_EQ(empty.id, "");
  EXPECT_TRUE(empty.data.isNullish());
  // A numeric id is turned into text, and fields the record lacks become empty strings.
  Item bare("xingxiangBox", 1, Value::map({{"id", 7}}), nullptr);
  EXPECT_EQ(bare.id, "7");
  EXPECT_EQ(bare.title, "");
  EXPECT_EQ(bare.url, "");
}

TEST(ItemTest, OnlyHttpAndHttpsAddressesAreFetched) {
  struct Case {
    const char* url;
    bool fetched;
  } cases[] = {{"http://a/b.png", true},  {"HTTPS://a/b.png", true},   {"file:///etc/passwd", false},
               {"/material/x.png", false}, {"ftp://a/b.png", false},   {"http:/a", false},
               {"javascript:1", false}};
  for (const auto& c : cases) EXPECT_EQ(StoreRequests::isWebAddress(c.url), c.fetched) << c.url;
}

class StoreRequestsTest : public platform::test::TestWorld {};

TEST_F(StoreRequestsTest, QueryValuesAreEncoded) {
  // A space becomes %20, not "+", and é becomes two escapes because it is two bytes in UTF-8. The
  // slash is escaped too.
  EXPECT_EQ(StoreRequests::encode("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
  // The address builders take no host argument, so the host has to be set before an address is
  // built.
  kestrova::app::StoreHosts::instance().setStoreHost("h:1");
  // Left as it is, the "&" in this id would end the value and add a second parameter, type=x.
  // Encoded, the whole text stays inside id.
  EXPECT_EQ(StoreRequests::themeContent("96&type=x"), "http://h:1/storelist/getThemeContent?id=96%26type%3Dx");
  EXPECT_EQ(StoreRequests::list("theme", 0, 30), "http://h:1/storelist/getList?type=theme&start=0&size=30");
  kestrova::app::StoreHosts::instance().setFeaturedHost("f:2");
  EXPECT_EQ(StoreRequests::featured("camera"), "http://f:2/mobile.php?r=store%2Fget&_fmt=json&type=featured.camera");
}

TEST(ItemContainerTest, CellsKeepTheirOrderAndPastTheEndIsNull) {
  auto container = std::make_shared<ItemContainer>();
  auto a = std::make_shared<Item>("daojuBox", 1, record("a"), nullptr);
  auto b = std::make_shared<Item>("daojuBox", 1, record("b"), nullptr);
  container->addChild(a);
  container->addChild(b);
  EXPECT_EQ(container->numChildren(), 2u);
  EXPECT_EQ(container->length, 2);
  EXPECT_EQ(container->getChildAt(1), b);
  // The cell's link to its container is weak, so it has to be locked before the two can be
  // compared.
  EXPECT_EQ(a->parent.lock(), container);
  // With two cells this asks for index 2, one past the last, and must give null rather than fail.
  EXPECT_EQ(container->getChildAt(container->numChildren()), nullptr);
  container->dispose();
  EXPECT_EQ(container->numChildren(), 0u);
}

// The height is the number of rows, rounded up and at least one, times 110, which is the cell
// height of 100 plus the gap of 10. Seven records in three columns need three rows, so 330; no
// records still take one row, so 110.
TEST(ItemBoxTest, BlocksAreGridsOfWholeRowsAndNeverLessThanOne) {
  struct Case {
    int records, columns;
    double height;
  } cases[] = {{7, 3, 3 * 110}, {6, 3, 2 * 110}, {1, 4, 110}, {0, 3, 110}};
  for (const auto& c : cases) {
    Value records = Value::array();
    for (int i = 0; i < c.records; ++i) records.push(record("r" + std::to_string(i)));
    ItemBox box(c.columns, 80, 100, 20, 10, 10, 0.5, "changjingBox", records, nullptr, nullptr);
    box.createScreen();
    EXPECT_EQ(box.numChildren(), static_cast<unsigned>(c.records));
    EXPECT_EQ(box.recordCount, c.records);
    EXPECT_EQ(box.height, c.height) << c.records << " records, " << c.columns << " columns";
  }
  Value six = Value::array();
  for (int i = 0; i < 6; ++i) six.push(record("r"));
  ItemBox box(4, 80, 100, 20, 10, 10, 0.5, "xingxiangBox", six, nullptr, nullptr);
  box.createScreen();
  // Index 5 in four columns is the second cell of the second row. Its x is half a gap plus one
  // pitch of 80 + 10, and its y is half a gap plus one pitch of 100 + 10.
  EXPECT_EQ(box.getChildAt(5)->x, 5 + 90);
  EXPECT_EQ(box.getChildAt(5)->y, 5 + 110);
  EXPECT_EQ(box.getChildAt(5)->width, 80);
}

class ItemLoadTest : public storetest::StoreStage {
 protected:
  // Opens a music panel and waits until its own cells are loaded, so that requests counted
  // afterwards belong to the cell under test. The address and the bitmap are set before show and
  // init.
  std::shared_ptr<storetest::TestBox> panel() {
    auto box = place(std::make_shared<storetest::TestBox>(), "musicBox");
    box->url = StoreRequests::list("bgm", 0, 100);
    box->setBitmapData(band);
    box->show();
    box->init();
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. A timeout is
    // recorded, but the test goes on.
    EXPECT_TRUE(advanceUntil([&] { return box->allCellsLoaded(); }));
    return box;
  }
  // Adds a cell by hand behind the panel's own ones, with the size, caption height and colour set
  // here before a test calls load.
  std::shared_ptr<Item> cell(const std::shared_ptr<storetest::TestBox>& box, const std::string& thumb) {
    auto item = std::make_shared<Item>("xingxiangBox", 16.0 / 13, record("t", Value(0), thumb), box);
    item->width = storetest::TestBox::kCellWidth;
    item->height = storetest::TestBox::kCellHeight;
    item->textfieldHeight = 36;
    item->color = 0xFF2B2B2B;
    box->cells->addChild(item);
    return item;
  }
};

TEST_F(ItemLoadTest, ACellWithoutThumbnailShowsTheMusicIconWithoutARequest) {
  auto box = panel();  // the music list's records have no thumbnail
  size_t before = server.requests().size();
  auto item = box->cells->getChildAt(0);
  item->load(box->itemBitmapData);
  // The state is read straight after load with no waiting, so the icon has to be painted within
  // the call.
  EXPECT_EQ(item->loadState, Item::LOADED);
  EXPECT_EQ(server.requests().size(), before);
  // The icon's dark square fills the cell's picture area.
  EXPECT_EQ(band->getPixel(10 + 60, 10 + 60), 0x3C3C46u);
}

TEST_F(ItemLoadTest, AThumbnailThatIsNoWebAddressFailsWithoutARequest) {
  auto box = panel();
  auto item = cell(box, "file:///etc/hostname");
  size_t before = server.requests().size();
  item->load(box->itemBitmapData);
  // Gives a request sent by mistake time to reach the server before the count is compared.
  settle(200);
  EXPECT_EQ(item->loadState, Item::LOAD_FAILED);
  EXPECT_EQ(server.requests().size(), before);
}

TEST_F(ItemLoadTest, AFailedThumbnailLeavesThePlaceholderAndATapLoadsItAgain) {
  auto box = panel();
  auto item = cell(box, server.baseUrl() + "/material/missing.png");
  item->x = 3 * storetest::TestBox::kPitch;  // the fourth cell's place
  // Takes the place of the list's own fourth cell, so the tap at that position finds this one.
  box->cells->itemVector[3] = item;
  item->load(box->itemBitmapData);
  ASSERT_TRUE(advanceUntil([&] { return item->loadState == Item::LOAD_FAILED; }));
  // The loading picture sits in the middle of the cell.
  const int cx = static_cast<int>(10 + item->x + item->width / 2 - kestrova::app::StorePictures::LOADING_SIZE * 0.3);
  const int cy = static_cast<int>(10 + item->height / 2);
  // A pixel in another colour than the panel's shows that something was painted there.
  EXPECT_NE(band->getPixel(cx, cy), storetest::StoreStage::kPanelColor);
  size_t asked = requests("/material/missing.png");
  // The tap is given in stage coordinates, so the panel's top is added; the pixel above was read
  // in the band's own coordinates.
  tap(10 + item->x + 100, panelTop() + 10 + 100);
  ASSERT_TRUE(advanceUntil([&] { return requests("/material/missing.png") > asked; }));
}

TEST_F(ItemLoadTest, ProgressAfterTheStartPaintsNothing) {
  auto box = panel();
  auto item = box->cells->getChildAt(1);
  item->load(box->itemBitmapData);  // the music icon: painted and done
  // A copy is needed because the band itself is what addLoading might paint on.
  auto painted = band->clone();
  item->addLoading(0.5);
  EXPECT_TRUE(platform::imagesMatch(*band, *painted, 0, 0));
}

}  // namespace
