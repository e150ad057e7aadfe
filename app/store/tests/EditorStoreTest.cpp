// The store in the real editor screen: the main class on a phone opens the
// editor with the store controller installed; picking an action for the
// selected character and a camera move goes through the editor screen into
// the film, and back closes the picker.

#include <memory>

#include "app/editing/tests/EditorScreens.h"
#include "app/shell/IntroduceScreen.h"
#include "app/store/ActionContentVBox.h"
#include "app/store/CameraContentVBox.h"
#include "app/store/MarketScreens.h"
#include "app/store/MaterialMarketAction.h"
#include "app/store/StoreHosts.h"
#include "app/store/StoreViews.h"
#include "app/store/ThemeContentVBox.h"
#include "app/store/ThemeVBox.h"
#include "engine/rig/MxBundle.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/TextInput.h"
#include "platform/scene/ImageCompare.h"
#include "platform/scene/tests/TapOn.h"
#include "tools/server/StoreService.h"

namespace {

using platform::Value;

bool cellsPainted(const kestrova::app::ItemBoxRef& block) {
  if (!block) return false;
  for (const auto& item : block->itemVector)
    if (item->loadState != kestrova::app::Item::LOADED) return false;
  return true;
}

class EditorStoreTest : public edittest::EditorScreens {
 protected:
  void SetUp() override {
    EditorScreens::SetUp();
    kestrova::app::StoreViews::provide();
    kestrova::app::MarketScreens::install();
    store = std::make_unique<tools::StoreService>(server, samplegen::samplesDir() + "/store");
    kestrova::app::StoreHosts::instance().setStoreHost(store->storeHost());
    kestrova::app::StoreHosts::instance().setFeaturedHost(store->featuredHost());
  }
  void TearDown() override {
    kestrova::app::EditorScreen::provideStoreController({});
    EditorScreens::TearDown();
  }
  // A finger on the native stage (stage pixels): down, a one-pixel move, up.
  void tapAt(double x, double y) {
    auto graph = app->sceneGraph();
    graph->injectTouches({{0, platform::TouchPhase::Began, x, y}});
    advance(17);
    graph->injectTouches({{0, platform::TouchPhase::Moved, x + 1, y}});
    advance(17);
    graph->injectTouches({{0, platform::TouchPhase::Ended, x + 1, y}});
    advance(17);
  }
  // The introduction pages of a fresh installation lie over the editor: finished.
  void dismissIntroduction() {
    if (auto pages = screen()->introduceScreen()) pages->dispatchEventWith("complete");
  }
  std::unique_ptr<tools::StoreService> store;
};

TEST_F(EditorStoreTest, PickedActionAndCameraMoveGoIntoTheFilm) {
  launchEditor();
  openEditor(false);
  dismissIntroduction();
  auto film = editor();
  // The store opened on the theme tab once the film had loaded.
  auto themes = at<kestrova::app::Box>("zhutiBox");
  ASSERT_TRUE(themes);
  EXPECT_TRUE(themes->isShowing());

  // A character in the film, selected: the action button asks the screen for the action picker.
  film->addMaterial(samplegen::CHARACTER_IDS[0], Value::map());
  ASSERT_TRUE(advanceUntil([&] { return film->pendingMaterialLoads() == 0 && film->selected() != nullptr; }));
  auto character = std::dynamic_pointer_cast<tarvine::MxBundle>(film->selected());
  ASSERT_TRUE(character);
  layout()->dispatchEventWith("freshToolBar");
  tap("actionBtn");
  auto actions = at<kestrova::app::ActionContentVBox>("actionContentBox");
  ASSERT_TRUE(actions);
  ASSERT_TRUE(advanceUntil([&] { return actions->drawFinish(); }));
  advance(50);
  EXPECT_FALSE(themes->isShowing());
  const auto& grid = actions->hBoxVector()[0];
  platform::Point o = grid->textCellOrigin(0);
  std::string actionId = actions->jsonOBJ.get("data").at(0).get("coms").at(0).get("id").toString();
  tapAt(grid->x() + o.x + actions->ItemWidth / 2, actions->nativePanel->y() + grid->y() + o.y + actions->ItemHeight / 2);
  ASSERT_TRUE(advanceUntil([&] { return film->pendingMaterialLoads() == 0; }));
  advance(50);
  Value used = film->getCurStepActionsByAlias(character->alias().value_or(""));
  bool played = false;
  for (size_t i = 0; i < used.length(); ++i) played = played || used.at(i).toString() == actionId;
  EXPECT_TRUE(played) << used.toJson();

  // The first step always counts as changing the scene background, so the
  // camera button is off there: the step is confirmed and the next one,
  // on the same scene, opened.
  EXPECT_FALSE(at<tarvine::Button>("cameraBtn")->enabled());
  tap("confirmBtn");
  advance(50);
  ASSERT_EQ(film->currentEditStep(), 1);
  ASSERT_TRUE(at<tarvine::Button>("cameraBtn")->enabled());
  // The camera picker: the move goes into the film with its duration.
  tap("cameraBtn");
  auto cameras = at<kestrova::app::CameraContentVBox>("cameraContentBox");
  ASSERT_TRUE(advanceUntil([&] { return cameras->hBox0() != nullptr; }));
  EXPECT_FALSE(actions->isShowing());
  platform::Point c = cameras->hBox0()->imageCellOrigin(0);
  tapAt(cameras->hBox0()->x() + c.x + cameras->ItemWidth / 2,
        cameras->nativePanel->y() + cameras->hBox0()->y() + c.y + cameras->ItemHeight / 2);
  ASSERT_TRUE(advanceUntil([&] { return film->pendingMaterialLoads() == 0; }));
  bool moved = false;
  for (auto& item : *film->execStackTem().items)
    moved = moved || (item->object == std::optional<std::string>("Camera") && item->fun == std::optional<std::string>("moveTo"));
  EXPECT_TRUE(moved);

  // Back closes the picker and shows the theme tab again.
  kestrova::app::BackManager::instance().call(Value(nullptr));
  advance(50);
  EXPECT_FALSE(cameras->isShowing());
  EXPECT_TRUE(themes->isShowing());
}

}  // namespace

namespace {

// With the store's panels on the runtime's list, the back dialog of an
// edited film lies above them, within the screen: the panels keep to the
// material area between the store's tabs and the tool bar, so they neither
// cover the tool bar nor stretch the scene graph's root, whose height places
// the dialog's rows.
TEST_F(EditorStoreTest, TheBackDialogLiesAboveTheStorePanels) {
  launchEditor();
  openEditor(true);
  dismissIntroduction();
  auto toolBar = at<tarvine::ViewControl>("toolBar");
  auto themes = at<kestrova::app::Box>("zhutiBox");
  ASSERT_TRUE(toolBar && themes);
  const double top = app->sceneGraph()->viewPort().y;
  EXPECT_LE(themes->nativePanel->y() + themes->height(), toolBar->getBounds(nullptr).y + top + 1);
  EXPECT_DOUBLE_EQ(app->sceneGraph()->root()->height(), layout()->height());

  editSubtitle("你好");
  auto back = at<tarvine::ViewControl>("backBtn");
  platform::Rectangle r = back->getBounds(nullptr);
  tapAt(r.x + r.width / 2, r.y + r.height / 2 + top);
  advance(700);
  auto dialog = at<tarvine::Dialog>("backDialog");
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(dialog->isShowing());
  auto overlay = app->sceneGraph()->nativeOverlay();
  auto rows = overlay->getChildAt(overlay->numChildren() - 1);
  platform::Rectangle sheet = rows->getBounds(nullptr);
  EXPECT_GE(sheet.y, 0);
  EXPECT_LE(sheet.y + sheet.height, layout()->height()) << "the rows are on the screen";
}

// A theme's contents lie between the theme header (below the store's tabs)
// and the tool bar, the first time a theme opens and every time after; a
// finger on the header's back arrow closes them.
TEST_F(EditorStoreTest, AThemesContentsFillTheSpaceBetweenTheHeaderAndTheToolBar) {
  launchEditor();
  openEditor(false);
  dismissIntroduction();
  auto themes = at<kestrova::app::ThemeVBox>("zhutiBox");
  auto contents = at<kestrova::app::ThemeContentVBox>("zhutiContentBox");
  auto header = at<tarvine::ViewControl>("backFromThemeBar");
  auto toolBar = at<tarvine::ViewControl>("toolBar");
  ASSERT_TRUE(themes && contents && header && toolBar);
  const double top = app->sceneGraph()->viewPort().y;
  auto stageY = [&](const tarvine::ViewControl& v) { return v.getBounds(nullptr).y + top; };
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    ASSERT_TRUE(advanceUntil([&] { return cellsPainted(themes->hotItemBox); }));
    auto cell = themes->hotItemBox->getChildAt(0);
    ASSERT_TRUE(cell);
    tapAt(themes->hotItemBox->x + cell->x + 40, themes->nativePanel->y() + themes->hotItemBox->y + cell->y + 40);
    ASSERT_TRUE(advanceUntil([&] { return contents->isShowing() && contents->bitmap != nullptr; }));
    advance(50);
    ASSERT_TRUE(header->exists());
    const double headerBottom = stageY(*header) + header->height();
    EXPECT_NEAR(contents->nativePanel->y(), headerBottom, 1);
    EXPECT_NEAR(stageY(*contents), headerBottom, 1);
    EXPECT_NEAR(stageY(*contents) + contents->height(), stageY(*toolBar), 3);

    // A finger on the header's back arrow (the chevron over the cell's
    // middle third, its point at a third of the width) returns to the theme list.
    auto back = at<tarvine::ViewControl>("backFromThemeBtn");
    ASSERT_TRUE(back);
    platform::test::tapOn(*app->sceneGraph(), *back, opening == 1 ? 0.36 : 0.55, 0.5);
    advance(50);
    EXPECT_FALSE(header->exists());
    EXPECT_TRUE(themes->isShowing());
  }
}

}  // namespace

namespace {

using apptest::Profile;

class EditorStorePictureTest : public EditorStoreTest, public ::testing::WithParamInterface<Profile> {};

// Every visible cell of a block has its picture.
bool painted(const kestrova::app::ItemBoxRef& block) {
  if (!block) return true;
  for (const auto& item : block->itemVector)
    if (item->loadState != kestrova::app::Item::LOADED) return false;
  return true;
}

// What a person sees once the sample film has opened: the film, the step
// timeline, the store's theme tab with its pictures between the tabs and the
// tool bar, and the tool bar; the scene graph and the runtime's list together.
TEST_P(EditorStorePictureTest, TheEditorWithItsStoreMatchesItsReferencePicture) {
  const Profile& p = GetParam();
  launchEditor(p.w, p.h, p.dpi);
  openEditor(true);
  dismissIntroduction();
  auto themes = at<kestrova::app::ThemeVBox>("zhutiBox");
  ASSERT_TRUE(themes);
  ASSERT_TRUE(advanceUntil(
      [&] {
        return themes->itemBox && painted(themes->hotItemBox) && painted(themes->newItemBox) &&
               !themes->requestPending() && !themes->shiftingBand();
      },
      20000));
  advance(500);
  auto picture = app->sceneGraph()->snapshot();
  const std::string name = std::string("editor-store-") + p.name + ".png";
  std::string why;
  EXPECT_TRUE(platform::matchesReference(*picture,
                                         std::string(ANIMORA_SOURCE_DIR) + "/app/store/tests/reference/" + name,
                                         std::string(ANIMORA_TEST_OUTPUT_DIR) + "/" + name, 24, 0.01, &why))
      << why;
}

INSTANTIATE_TEST_SUITE_P(Profiles, EditorStorePictureTest, ::testing::ValuesIn(apptest::kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using apptest::Profile;

class EditorSubtitleTest : public EditorStoreTest, public ::testing::WithParamInterface<Profile> {};

// After a camera move is picked on a step, the tool bar's text button opens
// the subtitle input: the bar lies under the film across the whole screen,
// its white box from 5% to 81% of the width and the red confirm button from
// 84% to 97%, with "确定" on it; a finger on the confirm button closes it.
TEST_P(EditorSubtitleTest, TheTextButtonOpensTheSubtitleInputAfterACameraMove) {
  const Profile& p = GetParam();
  launchEditor(p.w, p.h, p.dpi);
  openEditor(false);
  dismissIntroduction();
  auto film = editor();
  film->addMaterial(samplegen::CHARACTER_IDS[0], Value::map());
  ASSERT_TRUE(advanceUntil([&] { return film->pendingMaterialLoads() == 0 && film->selected() != nullptr; }));
  layout()->dispatchEventWith("freshToolBar");
  tap("confirmBtn");
  advance(50);
  ASSERT_EQ(film->currentEditStep(), 1);

  tap("cameraBtn");
  auto cameras = at<kestrova::app::CameraContentVBox>("cameraContentBox");
  ASSERT_TRUE(advanceUntil([&] { return cameras->hBox0() != nullptr; }));
  platform::Point c = cameras->hBox0()->imageCellOrigin(0);
  tapAt(cameras->hBox0()->x() + c.x + cameras->ItemWidth / 2,
        cameras->nativePanel->y() + cameras->hBox0()->y() + c.y + cameras->ItemHeight / 2);
  ASSERT_TRUE(advanceUntil([&] { return film->pendingMaterialLoads() == 0; }));
  advance(50);
  ASSERT_TRUE(at<tarvine::Button>("textBtn")->enabled());

  tap("textBtn");
  advance(50);
  auto input = at<tarvine::TextInput>("inputText");
  ASSERT_TRUE(input);
  ASSERT_TRUE(input->isShowing());
  const double w = layout()->width();
  ASSERT_GT(w, 0);
  auto overlay = app->sceneGraph()->nativeOverlay();
  auto box = input->entryBox()->getBounds(overlay.get());
  auto button = input->confirmButton()->getBounds(overlay.get());
  EXPECT_NEAR(box.x, 0.05 * w, 1);
  EXPECT_NEAR(box.width, 0.76 * w, 1);
  EXPECT_NEAR(button.x, 0.84 * w, 1);
  EXPECT_NEAR(button.width, 0.13 * w, 1);
  auto caption = input->confirmCaption()->getBounds(overlay.get());
  EXPECT_EQ(input->confirmCaption()->text(), "确定");
  EXPECT_GT(caption.x, button.x);
  EXPECT_LT(caption.x + caption.width, button.x + button.width);
  const auto editorGroup = at<tarvine::ViewControl>("editorGroup");
  EXPECT_NEAR(box.y, editorGroup->height() + 0.2 * input->height(), 1);

  tapAt(button.x + button.width / 2, button.y + button.height / 2);
  advance(50);
  EXPECT_FALSE(input->isShowing());
}

INSTANTIATE_TEST_SUITE_P(Profiles, EditorSubtitleTest, ::testing::ValuesIn(apptest::kProfiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
