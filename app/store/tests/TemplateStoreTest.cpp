// The template screen's character store is the store's real list panel:
// selecting a character of the film opens it on the store's character list
// (4 to a row, painted into the band the controller hands it), a tap on a
// cell replaces the selected character by the picked one (an edit: the
// publish button turns on and back asks first), and closing the store
// empties the panel and takes the band back.

#include <memory>

#include "app/editing/TemplateAction.h"
#include "app/editing/TemplateMainScreen.h"
#include "app/editing/TemplateScreen.h"
#include "app/editing/VoiceRecording.h"
#include "app/editing/tests/EditorScreens.h"
#include "app/shell/LoadingProgress.h"
#include "app/shell/NativeBridge.h"
#include "app/shell/tests/ExportStage.h"
#include "app/store/MarketScreens.h"
#include "app/store/StoreHosts.h"
#include "app/store/StoreViews.h"
#include "app/store/VBox.h"
#include "bridge/native/ExtensionEntry.h"
#include "bridge/stage/RecorderExtension.h"
#include "engine/rig/MxBundle.h"
#include "engine/widgets/Dialog.h"
#include "platform/native/MicrophoneSettings.h"
#include "platform/scene/tests/TapOn.h"
#include "tools/server/StoreService.h"

namespace {

using kestrova::app::LoadingProgress;
using kestrova::app::TemplateMainScreen;
using kestrova::app::TemplateScreen;
using kestrova::app::VBox;
using platform::Value;

class TemplateStoreTest : public edittest::EditorScreens {
 protected:
  void SetUp() override {
    EditorScreens::SetUp();
    kestrova::app::StoreViews::provide();
    kestrova::app::MarketScreens::install();
    kestrova::app::VoiceRecording::install();
    store = std::make_unique<tools::StoreService>(server, samplegen::samplesDir() + "/store");
    kestrova::app::StoreHosts::instance().setStoreHost(store->storeHost());
    kestrova::app::StoreHosts::instance().setFeaturedHost(store->featuredHost());
    kestrova::app::NativeBridge::Wrappers w;
    w.interactive = []() -> std::shared_ptr<kestrova::app::IInteractive> { return apptest::Bridge::interactive(); };
    w.pauseWebViewTimers = [] { return false; };
    w.resumeWebViewTimers = [] { return false; };
    w.recorder = []() -> std::shared_ptr<kestrova::app::IRecorder> {
      return kestrova::ane::RecorderExtension::instance();
    };
    kestrova::app::NativeBridge::install(w);
    kestrova::native::declareExtension();
    platform::native::MicrophoneSettings::setSource("tone:1200");
  }
  void TearDown() override {
    LoadingProgress::cancel();
    kestrova::app::TopScreens::provide(kestrova::app::TopScreens::Kind::Template, nullptr);
    kestrova::app::EditorScreen::provideStoreController({});
    kestrova::app::TemplateAction::provideStoreList(nullptr);
    EditorScreens::TearDown();
  }
  std::shared_ptr<TemplateScreen> tscreen() const {
    auto main = std::dynamic_pointer_cast<TemplateMainScreen>(app->root()->templateScreen());
    return main ? main->templateScreen() : nullptr;
  }
  template <class T>
  std::shared_ptr<T> get(const char* alias) const {
    return view<T>(tscreen()->uiTemplate(), alias);
  }
  std::shared_ptr<tarvine::Editor> film() const { return tscreen()->editor(); }
  void openTemplate() {
    service->addFilm(samplegen::FILM_ID);
    app->startTemplate(editorRequest(true));
    ASSERT_TRUE(tscreen());
    auto f = film();
    ASSERT_TRUE(advanceUntil([&] { return f->movie() && f->scene() && !LoadingProgress::current(); }, 20000));
    advance(50);
  }
  std::shared_ptr<tarvine::MxBundle> character() const {
    for (const char* alias : {"B1", "B2", "B0"})
      if (auto c = film()->context().get(alias).as<tarvine::MxBundle>()) return c;
    return nullptr;
  }
  // A finger on the native stage (stage pixels), down and up at one point.
  void tapAt(double x, double y) {
    auto graph = app->sceneGraph();
    graph->injectTouches({{0, platform::TouchPhase::Began, x, y}});
    advance(17);
    graph->injectTouches({{0, platform::TouchPhase::Ended, x, y}});
    advance(17);
  }
  std::unique_ptr<tools::StoreService> store;
};

TEST_F(TemplateStoreTest, APickOnTheStoresCharacterListReplacesTheSelectedCharacter) {
  launchEditor();
  openTemplate();
  auto c = character();
  ASSERT_TRUE(c);
  const std::string alias = c->alias().value_or("");
  const std::string before = c->id().value_or("");
  ASSERT_FALSE(film()->hasEdited());

  film()->dispatchEventWith("notify", false, Value::map({{"type", Value("selected.touch")}, {"object", Value(c)}}));
  auto list = get<VBox>("xingxiangBox");
  ASSERT_TRUE(list) << "the layout's store panel is the store's list";
  EXPECT_TRUE(list->isShowing());
  EXPECT_TRUE(list->inited);
  EXPECT_EQ(list->url, "http://" + store->storeHost() + "/storelist/getList?type=material&start=0&size=32");
  EXPECT_EQ(list->HNum, 4);
  EXPECT_EQ(list->requestNum, 32);
  EXPECT_DOUBLE_EQ(list->aspectRatio, 16.0 / 13.0);
  ASSERT_GT(list->width(), 0) << "laid out when it came into the layout";
  ASSERT_TRUE(list->bitmapData());
  EXPECT_EQ(list->bitmapData()->width(), static_cast<int>(list->width()));
  EXPECT_EQ(list->bitmapData()->height(), 4 * static_cast<int>(list->height()));
  ASSERT_TRUE(advanceUntil([&] { return list->itemBox && list->dataArray.length() > 1 && list->cellsToPaint() == 0; },
                           20000));
  advance(50);

  // The first cell of the list whose character is not the one in the film.
  int column = list->dataArray.at(0).get("id").toString() == before ? 1 : 0;
  const std::string picked = list->dataArray.at(column).get("id").toString();
  ASSERT_NE(picked, before);
  tapAt(list->nativePanel->x() + list->paddingLeft + column * (list->ItemWidth + list->gapWidth) + list->ItemWidth / 2,
        list->nativePanel->y() + list->paddingTop + list->ItemHeight / 2);
  ASSERT_TRUE(advanceUntil([&] { return film()->pendingMaterialLoads() == 0 && !LoadingProgress::current(); }, 20000));
  advance(50);
  auto now = film()->context().get(alias).as<tarvine::MxBundle>();
  ASSERT_TRUE(now);
  EXPECT_EQ(now->id().value_or(""), picked);
  EXPECT_TRUE(film()->hasEdited());
  EXPECT_TRUE(get<tarvine::Button>("publishBtn")->enabled());

  // The store's back button closes it: the panel is emptied and gives the band back.
  platform::test::tapOn(*app->sceneGraph(), *get<tarvine::ViewControl>("backFromActionBtn"));
  EXPECT_FALSE(list->isShowing());
  EXPECT_FALSE(list->inited);
  EXPECT_FALSE(list->bitmapData());
  // The replaced character is an edit: back asks first.
  platform::test::tapOn(*app->sceneGraph(), *get<tarvine::ViewControl>("backBtn"));
  EXPECT_TRUE(get<tarvine::Dialog>("backDialog")->isShowing());
}

}  // namespace
