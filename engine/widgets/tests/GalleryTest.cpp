/*
 * Builds one screen from the XML layout, brings it to a settled moment and compares a snapshot of
 * it with a reference picture. The fixture makes the stage, scene graph and ticker. The test
 * writes the cover picture to disk and passes the icon atlas and status records to the template,
 * where they answer the layout's {atlas} and {records}. Time moves when the test advances the run
 * loop, so the order counts: the views are placed, then the input bar, dialog and loading overlay
 * are opened, then the cover arrives, and the snapshot comes last.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/layout/Dimen.h"
#include "engine/layout/DimenManager.h"
#include "engine/foundation/Ticker.h"
#include "engine/layout/UITemplate.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/LagreImageView.h"
#include "engine/widgets/Loading.h"
#include "engine/widgets/TextInput.h"
#include "engine/widgets/Widgets.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/TextureAtlas.h"
#include "platform/scene/classic/Shape.h"
#include "platform/scene/classic/Stage.h"
#include "platform/tween/Juggler.h"
#include "platform/core/tests/TestWorld.h"

using platform::Value;
using tarvine::UITemplate;

namespace {

namespace fs = std::filesystem;

// Every layout widget on one screen, designed at 1080 x 1920 and built for a
// 540 x 960 profile (scale 0.5), with the text input's editing bar, a
// slid-in dialog and a loading overlay over part of it.
const char* const kGallery = R"(
<screen alias="gallery" backgroundColor="0xF4F1EA">
  <Label alias="title" left="40" top="30" width="1000" height="80" fontSize="48" color="0x333333"
         fontName="Noto Sans CJK SC" textHAlign="left" text="组件一览 Widgets"/>
  <Button alias="ok" left="40" top="140" width="300" height="100" text="确定" fontSize="40"
          defaultSkinColor="0xE8503A" downSkinColor="0xA03020" defaultFontColor="0xFFFFFF"/>
  <Button alias="marked" left="380" top="140" width="300" height="100" text="标记" fontSize="40"
          defaultSkinColor="0x4C65FF" downSkinColor="0x3048C0" defaultFontColor="0xFFFFFF"
          needMark="true" markColor="0xFFD700"/>
  <Button alias="icon" left="720" top="140" width="120" height="100" textureAtlas="{atlas}"
          defaultName="star" defaultSkinColor="0xDDDDDD"/>
  <StatusButton alias="status" left="880" top="140" width="120" height="100" textureAtlas="{atlas}"
                status="{records}" statusId="pause" defaultSkinColor="0xDDDDDD"/>
  <ImageButton alias="imageButton" left="40" top="280" width="120" height="120" textureAtlas="{atlas}"
               defaultName="dot"/>
  <Image alias="image" left="200" top="280" width="120" height="120" textureAtlas="{atlas}" textureName="star"/>
  <LagreImage alias="large" left="360" top="280" width="320" height="160" textureName="cover.png"/>
  <progressBar alias="progress" left="40" top="480" width="1000" height="30" backgroundColor="0xCCCCCC"
               fillColor="0xE8503A" buoyColor="0x884020" value="35"/>
  <HSlide alias="hslide" left="40" top="560" width="1000" height="80" usedColor="0x4C65FF"
          buoyColor="0x4C65FF" value="60"/>
  <TimelineBar alias="timeline" left="40" top="680" width="1000" height="80" maximum="20" value="8"
               availableColor="0x999999" usedColor="0xE8503A" buoyColor="0xE8503A"/>
  <VSlide alias="vslide" left="960" top="800" width="80" height="400" usedColor="0x2BA84A"
          buoyColor="0xFFFFFF" buoyLineColor="0x2BA84A" value="30"/>
  <Group alias="busy" left="40" top="800" width="880" height="400"/>
  <TextInput alias="input" left="0" top="1240" width="1080" height="110" size="40" text="你好"/>
  <Dialog alias="dialog" left="0" top="0" width="1080" height="1920" fontSize="40" gap="24" buttonWidth="700"
          backgroundColor="0x000000" backgroundAlpha="0.2" showType="up" titleText="分享到" cancelText="取消"/>
</screen>)";

// Paints into a temporary shape and rasterises it into a fully transparent w x h bitmap. The shape
// ends with the call, so just the pixels live on, and whatever is painted outside w x h is cut
// off.
platform::BitmapDataRef drawn(int w, int h, const std::function<void(platform::classic::Graphics&)>& paint) {
  platform::classic::Shape shape;
  paint(shape.graphics());
  auto data = platform::BitmapData::create(w, h, true, 0);
  data->draw(shape);
  return data;
}

// Puts three 40 x 40 icons side by side in one 120 x 40 strip and names each part. The layout and
// the status records refer to the icons by these names.
platform::TextureAtlasRef iconAtlas() {
  auto pixels = platform::BitmapData::create(120, 40, true, 0);
  auto star = drawn(40, 40, [](platform::classic::Graphics& g) {
    g.beginFill(0xF5A623, 1);
    g.drawPolygon({{20, 2}, {25, 15}, {38, 15}, {28, 24}, {32, 38}, {20, 30}, {8, 38}, {12, 24}, {2, 15}, {15, 15}});
    g.endFill();
  });
  auto dot = drawn(40, 40, [](platform::classic::Graphics& g) {
    g.beginFill(0x2BA84A, 1);
    g.drawCircle(20, 20, 16);
    g.endFill();
  });
  auto pause = drawn(40, 40, [](platform::classic::Graphics& g) {
    g.beginFill(0x333333, 1);
    g.drawRect(10, 8, 7, 24);
    g.drawRect(23, 8, 7, 24);
    g.endFill();
  });
  // The target x of each copy (0, 40, 80) has to equal the x of the region with that name below.
  // If one moves alone, a name shows a neighbour's pixels.
  pixels->copyPixels(*star, star->rect(), platform::Point(0, 0));
  pixels->copyPixels(*dot, dot->rect(), platform::Point(40, 0));
  pixels->copyPixels(*pause, pause->rect(), platform::Point(80, 0));
  // Made after all three copies, so that the texture is created from the finished strip.
  auto atlas = std::make_shared<platform::TextureAtlas>(platform::Texture::fromBitmapData(*pixels));
  atlas->addRegion("star", platform::Rectangle(0, 0, 40, 40));
  atlas->addRegion("dot", platform::Rectangle(40, 0, 40, 40));
  atlas->addRegion("pause", platform::Rectangle(80, 0, 40, 40));
  return atlas;
}

class GalleryTest : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    platform::RunLoop::main().setFrameRate(60);
    // Trace output is swallowed during the test. The sink that was set before is kept and put back
    // in TearDown, since it is shared by the whole process.
    previousSink = platform::setTraceSink([](const std::string&) {});
    tarvine::Widgets::registerViews();
    nativeStage = std::make_shared<platform::classic::Stage>(540, 960, 0x484646);
    graph = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, 0, 540, 960));
    // Takes its stage from the scene graph, so the graph has to exist first.
    tarvine::Ticker::init(graph->stage());
  }
  void TearDown() override {
    // The screen is still null if the test stopped before building it. Otherwise it is disposed
    // while the graph it hangs in is alive, and the graph is released after it.
    if (screen) screen->dispose();
    screen.reset();
    graph.reset();
    platform::setTraceSink(previousSink);
    TestWorld::TearDown();
  }

  std::shared_ptr<platform::classic::Stage> nativeStage;
  std::shared_ptr<platform::SceneGraph> graph;
  std::shared_ptr<UITemplate> screen;
  platform::TraceSink previousSink;
};

TEST_F(GalleryTest, EveryWidgetFromOneLayout) {
  fs::path assets = fs::path(ANIMORA_TEST_OUTPUT_DIR) / "gallery-assets";
  fs::create_directories(assets);
  // Has the 320 x 160 size that the layout gives the "large" view, so the proportions are kept
  // when both sides are halved.
  auto cover = drawn(320, 160, [](platform::classic::Graphics& g) {
    g.beginFill(0x3366CC, 1);
    g.drawRect(0, 0, 320, 160);
    g.endFill();
    g.beginFill(0xFFFFFF, 0.8);
    g.drawEllipse(110, 30, 100, 100);
    g.endFill();
  });
  // The file must be there before the screen asks for it: the layout names just "cover.png", and
  // assetsPath below supplies the folder.
  platform::PNGCodec::writeFile(*cover, (assets / "cover.png").string());
  auto profile = std::make_shared<tarvine::Dimen>();
  // Half the design size both ways: 540 / 1080 = 960 / 1920 = 0.5. The title, 1000 wide in the
  // layout, is thus 500 wide on the stage.
  profile->rx = 540;
  profile->ry = 960;
  profile->assetsPath = assets.string();
  tarvine::DimenManager::instance().setNativeDimen(profile);

  // The layout's status button has statusId "pause", which matches the second record. Its
  // defaultName is the atlas region with the two bars; a dot in the picture would mean the first
  // record was taken.
  Value records = Value::array({Value::map({{"statusId", "play"}, {"defaultName", "dot"}}),
                                Value::map({{"statusId", "pause"}, {"defaultName", "pause"}})});
  screen = std::make_shared<UITemplate>(profile, UITemplate::InteractionClass{},
                                        Value::map({{"atlas", Value(iconAtlas())}, {"records", records}}));
  screen->setLayout(platform::XML::parse(kGallery));
  graph->setRoot(screen);
  screen->setWidth(540);
  screen->setHeight(960);
  EXPECT_DOUBLE_EQ(tarvine::Dimen::adaptiveScale, 0.5);

  // A missing alias is reported by name and the loop goes on, so one run lists them all. The
  // "busy" group is not in the list; it is looked up further down as the owner of the loading
  // overlay.
  for (const char* alias : {"title", "ok", "marked", "icon", "status", "imageButton", "image", "large", "progress",
                            "hslide", "timeline", "vslide", "input", "dialog"})
    EXPECT_TRUE(screen->findViewByAlias(alias)) << alias;
  // The cast gives null both for a missing view and for one of another class, so the assertion
  // after it covers both cases.
  auto marked = std::dynamic_pointer_cast<tarvine::Button>(screen->findViewByAlias("marked"));
  ASSERT_TRUE(marked);
  EXPECT_EQ(marked->fontSize(), 20);  // scaled with the layout
  // Puts this button in its pressed look, so the picture holds both the down skin here and the
  // default skin of "ok" beside it.
  marked->setCurrentState("down");
  platform::RunLoop::main().advance(100);  // every view placed

  auto input = std::dynamic_pointer_cast<tarvine::TextInput>(screen->findViewByAlias("input"));
  ASSERT_TRUE(input);
  input->show();
  auto dialog = std::dynamic_pointer_cast<tarvine::Dialog>(screen->findViewByAlias("dialog"));
  ASSERT_TRUE(dialog);
  // Two texts and two callbacks, matched in number. The callbacks may be null here because no
  // button of the dialog is tapped.
  dialog->setButtonTexts(Value::array({Value("微信好友"), Value("朋友圈")}));
  dialog->setCallBacks(Value::array({Value(nullptr), Value(nullptr)}));
  dialog->show();
  tarvine::Loading::show(screen->findViewByAlias("busy"), "正在加载中......");

  auto large = std::dynamic_pointer_cast<tarvine::LagreImageView>(screen->findViewByAlias("large"));
  // The cover is loaded asynchronously, so the number of passes is not fixed. Each pass advances
  // the loop by 100 ms and then looks whether the picture has come.
  platform::RunLoop::main().runUntil([&] {
    platform::RunLoop::main().advance(100);
    return large->exists();
  });
  ASSERT_TRUE(large->exists());
  // Asks for another layout pass now that the picture is there, so that it takes the view's place
  // and size before the snapshot.
  large->invalidate();
  platform::RunLoop::main().advance(1000);  // relayouts done, the dialog at rest
  ASSERT_TRUE(dialog->isShowing());

  auto picture = graph->snapshot();
  std::string why;
  // The rendered picture's path lies in the output folder, apart from the reference in the source
  // tree. On a mismatch the text left in why is printed with the failure.
  EXPECT_TRUE(platform::matchesReference(*picture, std::string(ANIMORA_SOURCE_DIR) + "/engine/widgets/tests/reference/gallery.png",
                                         std::string(ANIMORA_TEST_OUTPUT_DIR) + "/gallery.png", 16, 0.01, &why))
      << why;
}

}  // namespace
