// Replies of every shape reach the panels' reading: first replies and
// further pages without the keys the panels read, with other kinds in their
// place, or with records that are no objects. The panels stay usable and
// show what they could read.

#include <gtest/gtest.h>

#include "StoreStage.h"
#include "app/store/StoreRequests.h"
#include "app/store/ThemeContentVBox.h"
#include "app/store/ThemeVBox.h"
#include "app/store/VBox.h"

namespace {

using kestrova::app::Box;
using platform::Value;

const char* const kShapes[] = {
    "{}",
    "[]",
    "\"text\"",
    "7",
    "null",
    "{\"list\": 5}",
    "{\"list\": [1, null, \"x\", [], {\"id\": {}, \"title\": [1], \"price\": null, \"thumb\": 3}]}",
    "{\"list\": {\"block1\": 3, \"block2\": {\"list\": \"x\"}, \"more_block\": {\"list\": [{}]}}}",
    "{\"theme\": []}",
    "{\"theme\": {\"scenes\": {\"contents\": {}}, \"materials\": {\"contents\": [null, 4, {\"id\": 1}]}}}",
    "{\"list\": [{\"id\": \"1\", \"thumb\": \"file:///etc/passwd\"}], \"count\": \"32\"}",
};

class ReplyShapesTest : public storetest::StoreStage {
 protected:
  template <class T>
  std::shared_ptr<T> panel(const char* alias, int columns, double aspect) {
    auto p = place(std::make_shared<T>(), alias);
    p->HNum = columns;
    p->requestNum = 32;
    p->aspectRatio = aspect;
    p->setBitmapData(band);
    return p;
  }
  // The panel started (its own request held back) and handed the reply.
  void feed(Box& p, const Value& reply) {
    p.disposeScreen();
    p.url = kestrova::app::StoreRequests::list("material", 0, 32);
    p.show();
    p.init();
    p.jsonOBJ = reply;
    p.useJson();
  }
};

TEST_F(ReplyShapesTest, EveryShapeLeavesEveryPanelUsable) {
  server.holdRequests("/storelist");
  auto list = panel<kestrova::app::VBox>("xingxiangBox", 4, 16.0 / 13);
  auto themes = panel<kestrova::app::ThemeVBox>("zhutiBox", 3, 0.564);
  themes->separationHeight = 60;
  auto contents = panel<kestrova::app::ThemeContentVBox>("zhutiContentBox", 0, 0);
  contents->separationHeight = 60;
  for (const char* text : kShapes) {
    SCOPED_TRACE(text);
    Value reply = Value::fromJson(text);
    for (Box* p : std::initializer_list<Box*>{list.get(), themes.get(), contents.get()}) {
      ASSERT_NO_THROW(feed(*p, reply));
      ASSERT_NO_THROW(p->updata());
      tap(200, panelTop() + 100);
      frame(30);
    }
    ASSERT_NO_THROW(list->decodeMoreJSONHandler(reply));
  }
  // Records that are no objects still make (empty) cells; the list reads on.
  feed(*list, Value::fromJson(kShapes[6]));
  EXPECT_EQ(list->dataArray.length(), 5u);
  EXPECT_EQ(list->itemBox->getChildAt(4)->title, "1");
  EXPECT_EQ(list->itemBox->getChildAt(4)->price, "");  // a missing price reads as empty
  server.releaseHeld();
}

}  // namespace
