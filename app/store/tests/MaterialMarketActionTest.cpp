// The store controller on a layout of its own with every store panel: tabs
// and panels switch, the editor pauses and resumes with the panels, picks
// of actions and camera moves reach the film through the editor screen's
// two calls, back closes what is open in its fixed order.

#include "PanelStage.h"
#include "app/store/MaterialMarketAction.h"
#include "app/store/Box.h"
#include "app/store/MusicVBox.h"
#include "app/store/ThemeContentVBox.h"
#include "app/store/ThemeVBox.h"
#include "app/store/VBox.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxScene.h"
#include "engine/widgets/TextInput.h"
#include "platform/scene/tests/TapOn.h"

namespace panelstest {

// What the controller asks of the editor screen, as the screen answers it:
// a material request is kept and sent back to the layout as
// "requestMaterialHandler"; a pick from a store panel is added to the film
// with the kept request's properties when it is of the requested type; a
// back from a controller is counted.
class ScreenDouble : public platform::Object {
  PLATFORM_OBJECT(ScreenDouble)
 public:
  // The request is stored before the event goes out, so a pick made while the event is being
  // handled already finds it. If the layout is gone, the request is still recorded.
  void requestMaterialHandler(const platform::Value& data) {
    kept = data;
    requests.push_back(data);
    if (auto l = layout.lock()) l->dispatchEventWith("requestMaterialHandler", false, data);
  }
  // Copies the pick's own properties first and lays the kept request's over them, so on a shared
  // name the request's value wins. The pick is recorded before the editor is looked up, and so is
  // counted even when there is no editor.
  void onAdd(platform::Event& e) {
    std::string key = e.data().get("key").toString();
    platform::Value property = platform::Value::map();
    for (const auto& k : e.data().keys()) property.set(k, e.data().get(k));
    // rfind with position 0 can match only at the start, so this asks whether the key begins with
    // the requested type. With "93" kept, a key starting with 93 gets the request's properties and
    // one starting with 94 keeps only its own. Until the first request kept is not a map, and
    // nothing is merged.
    if (kept.isMap() && key.rfind(kept.get("type").toString(), 0) == 0)
      for (const auto& k : kept.keys()) property.set(k, kept.get(k));
    picks.push_back(key);
    if (auto ed = editor.lock()) ed->addMaterial(key, property);
  }
  // Both links are weak, so the double does not keep the layout or the editor alive; each use
  // locks them first.
  std::weak_ptr<tarvine::UITemplate> layout;
  std::weak_ptr<tarvine::Editor> editor;
  platform::Value kept;
  std::vector<platform::Value> requests;
  std::vector<std::string> picks;
  int backs = 0;
};

inline const platform::ClassInfo& ScreenDouble::staticClassInfo() {
  // Built once, on the first call, and shared from then on. It lists the two methods that can be
  // called by name; onAdd is not among them, because start() attaches it as a listener.
  static const auto info =
      platform::ClassBuilder<ScreenDouble>("ScreenDouble", &platform::Object::staticClassInfo())
          .method("requestMaterialHandler",
                  [](ScreenDouble& s, const platform::ValueList& a) {
                    // A call without arguments passes null on instead of reading past the end of
                    // the list.
                    s.requestMaterialHandler(a.empty() ? platform::Value(nullptr) : a[0]);
                    return platform::Value();
                  })
          .method("onBack",
                  [](ScreenDouble& s, const platform::ValueList&) {
                    ++s.backs;
                    return platform::Value();
                  })
          .build();
  return info;
}

namespace {

using kestrova::app::MaterialMarketAction;
using platform::Value;

// The aliases are the names the tests look views up by, so a renamed one breaks view() and
// tapButton(). The bands stack by fixed heights: the editor's 607 plus the timeline's 110 puts the
// tabs at 717, and their 100 more puts the material area at 817. The theme's back bar shares the
// tabs' strip, and the panels in the material area all lie on one another, so these start with
// exists="false".
inline const char* kEditorLayout = R"(
<store alias="root" backgroundColor="0x2B2B2B">
  <VGroup alias="editorGroup" left="0" top="0" width="100%" height="607">
    <Editor alias="player" width="100%" height="100%"/>
  </VGroup>
  <HGroup alias="timelineBar" left="0" top="607" width="100%" height="110">
    <Button alias="playBtn" width="96" height="96"/>
    <Group alias="timeline" width="700" height="96"/>
    <Button alias="publishBtn" width="96" height="96"/>
  </HGroup>
  <HGroup alias="storeTabs" left="0" top="717" width="100%" height="100" backgroundColor="0x3A3A3A">
    <Button alias="zhutiBtn" width="240" height="90" text="主题" fontSize="34"/>
    <Button alias="xingxiangBtn" width="240" height="90" text="形象" fontSize="34"/>
    <Button alias="daojuBtn" width="240" height="90" text="道具" fontSize="34"/>
    <Button alias="changjingBtn" width="240" height="90" text="场景" fontSize="34"/>
  </HGroup>
  <HGroup alias="backFromThemeBar" left="0" top="717" width="100%" height="100" exists="false">
    <Button alias="backFromThemeBtn" width="96" height="96"/>
    <Label alias="themeTitle" width="800" height="96" fontSize="36" color="0xFFFFFF"/>
  </HGroup>
  <Group alias="materialArea" left="0" top="817" width="100%" height="740" backgroundColor="0x35333B">
    <ThemeVBox alias="zhutiBox" left="0" top="0" width="100%" height="100%" exists="false" textfieldHeight="40"
        separationHeight="44" tipFontSize="40" paddingLeft="24" paddingRight="24" paddingTop="16" gapWidth="20" gapHeight="20"/>
    <VBox alias="xingxiangBox" left="0" top="0" width="100%" height="100%" exists="false" textfieldHeight="40"
        tipFontSize="40" paddingLeft="24" paddingRight="24" paddingTop="16" gapWidth="20" gapHeight="20"/>
    <VBox alias="daojuBox" left="0" top="0" width="100%" height="100%" exists="false" textfieldHeight="40"
        tipFontSize="40" paddingLeft="24" paddingRight="24" paddingTop="16" gapWidth="20" gapHeight="20"/>
    <VBox alias="changjingBox" left="0" top="0" width="100%" height="100%" exists="false" textfieldHeight="40"
        tipFontSize="40" paddingLeft="24" paddingRight="24" paddingTop="16" gapWidth="20" gapHeight="20"/>
    <MusicVBox alias="musicBox" left="0" top="0" width="100%" height="100%" exists="false" textfieldHeight="40"
        tipFontSize="40" paddingLeft="24" paddingRight="24" paddingTop="16" gapWidth="20" gapHeight="20"/>
    <ThemeContentVBox alias="zhutiContentBox" left="0" top="0" width="100%" height="100%" exists="false"
        textfieldHeight="40" separationHeight="44" tipFontSize="40" paddingLeft="24" paddingRight="24"
        paddingTop="16" gapWidth="20" gapHeight="20"/>
    <ActionContentVBox alias="actionContentBox" left="0" top="0" width="100%" height="100%" exists="false"
        textfieldHeight="40" separationHeight="44" tipFontSize="40" paddingLeft="24" paddingRight="24"
        paddingTop="16" gapWidth="20" gapHeight="20"/>
    <CameraContentVBox alias="cameraContentBox" left="0" top="0" width="100%" height="100%" exists="false"
        textfieldHeight="40" separationHeight="44" tipFontSize="40" paddingLeft="24" paddingRight="24"
        paddingTop="16" gapWidth="20" gapHeight="20"/>
    <Group alias="recordPanel" left="0" top="0" width="100%" height="100%" exists="false"/>
  </Group>
  <TextInput alias="inputText" left="0" bottom="150" width="100%" height="110" size="40" exists="false"/>
  <HGroup alias="toolBar" left="0" bottom="0" width="100%" height="150" backgroundColor="0x1E1E1E">
    <Button alias="homeBtn" width="120" height="120"/>
    <Button alias="actionBtn" width="120" height="120"/>
    <Button alias="cameraBtn" width="120" height="120"/>
    <Button alias="textBtn" width="120" height="120"/>
    <Button alias="audioBtn" width="120" height="120"/>
    <Button alias="musicBtn" width="120" height="120"/>
  </HGroup>
  <Dialog alias="backDialog" left="0" top="0" width="100%" height="100%"/>
  <Dialog alias="failDialog" left="0" top="0" width="100%" height="100%"/>
  <Dialog alias="addDialog" left="0" top="0" width="100%" height="100%"/>
</store>)";

class StoreControllerTest : public PanelStage {
 protected:
  // The panel classes are registered by tag name here, before start() opens the layout that uses
  // those tags.
  void SetUp() override {
    PanelStage::SetUp();
    tarvine::UITemplate::registerView<kestrova::app::VBox>("VBox");
    tarvine::UITemplate::registerView<kestrova::app::MusicVBox>("MusicVBox");
    tarvine::UITemplate::registerView<kestrova::app::ThemeVBox>("ThemeVBox");
    tarvine::UITemplate::registerView<kestrova::app::ThemeContentVBox>("ThemeContentVBox");
  }

  // Opens the layout with the double as its "external" object and then connects the double to what
  // was built. With loadFilm false it stops before a film is loaded, for tests of that earlier
  // state.
  void start(const Profile& p = kProfiles[0], bool loadFilm = true) {
    screen = std::make_shared<ScreenDouble>();
    // The layout makes the controller itself, through the factory below, so the test needs a way
    // to get hold of it. The factory leaves a weak pointer in this shared slot, which does not
    // lengthen the controller's life; the fixture takes its own strong pointer after open().
    auto made = std::make_shared<std::weak_ptr<MaterialMarketAction>>();
    tarvine::UITemplate::InteractionClass cls{"MaterialMarketAction", [made] {
                                                auto m = std::make_shared<MaterialMarketAction>();
                                                *made = m;
                                                return m;
                                              }};
    open(p, kEditorLayout, cls, Value::map({{"external", Value(screen)}}), false);
    controller = made->lock();
    // In a helper ASSERT leaves only the helper: a failure here skips the rest of start(), but the
    // test body still runs on.
    ASSERT_TRUE(controller);
    // The layout and editor can be handed over only now that open() has made them. A request made
    // during open() would be recorded but not sent back.
    screen->layout = layout;
    screen->editor = editor;
    layout->addEventListener("addMaterial", platform::callable_mp(screen.get(), &ScreenDouble::onAdd));
    if (loadFilm) {
      loadNewFilm();
      frames(2);
    }
  }
  // Loads a character into the film and selects it, as a tap on it would.
  std::shared_ptr<tarvine::MxBundle> addCharacter() {
    editor->addMaterial(sg::CHARACTER_IDS[0], Value::map());
    // Loading goes on over several frames, so the selection is read only when no load is pending.
    EXPECT_TRUE(advanceUntil([&] { return editor->pendingMaterialLoads() == 0; }));
    frames(2);
    // Gives null when nothing is selected or the selection is of another class, so callers check
    // the result.
    auto selected = std::dynamic_pointer_cast<tarvine::MxBundle>(editor->selected());
    return selected;
  }
  // A finger on the button (through the gesture layer, as a person taps it).
  void tapButton(const char* alias) {
    platform::test::tapOn(*graph, *view<tarvine::ViewControl>(alias));
    frames(1);
  }
  // Sends the back event straight to the layout, then runs one frame.
  void back() { layout->dispatchEventWith("event.back"); frames(1); }

  std::shared_ptr<ScreenDouble> screen;
  std::shared_ptr<MaterialMarketAction> controller;
};

TEST_F(StoreControllerTest, TabsWaitForTheFilmThenTheThemeTabOpens) {
  // Opens the layout without a film, because the disabled tabs can be seen only before one is
  // loaded.
  start(kProfiles[0], false);
  for (const auto& b : {controller->zhutiBtn, controller->xingxiangBtn, controller->daojuBtn, controller->changjingBtn,
                        controller->musicBtn})
    EXPECT_FALSE(b->enabled());
  // No panel may be selected yet; the theme panel is chosen by the load that follows.
  EXPECT_FALSE(controller->selectedScreen());
  loadNewFilm();
  for (const auto& b : {controller->zhutiBtn, controller->xingxiangBtn, controller->daojuBtn, controller->changjingBtn,
                        controller->musicBtn})
    EXPECT_TRUE(b->enabled());
  EXPECT_EQ(controller->selectedScreen(), std::static_pointer_cast<kestrova::app::Box>(controller->zhutiBox));
  EXPECT_EQ(controller->selectedBtn(), controller->zhutiBtn);
  EXPECT_EQ(controller->zhutiBtn->currentState(), "down");
  EXPECT_EQ(controller->toolBar.selectedButton(), controller->homeBtn);
  ASSERT_TRUE(controller->bigBitmapData);
  EXPECT_EQ(controller->bigBitmapData->width(), static_cast<int>(controller->zhutiBox->width()));
  // The band is four times as high as the panel that shows it, so a panel 740 high would have a
  // band of 2960.
  EXPECT_EQ(controller->bigBitmapData->height(), static_cast<int>(controller->zhutiBox->height() * 4));
  // The theme panel is set up by the film load alone, without a tap on its tab.
  EXPECT_TRUE(controller->zhutiBox->inited);
  EXPECT_EQ(controller->zhutiBox->url, controller->zhutiURL);
  EXPECT_EQ(controller->zhutiBox->HNum, 3);
  EXPECT_EQ(controller->zhutiBox->requestNum, 24);
}

TEST_F(StoreControllerTest, TabsSwitchPanelsAndLoadEachOnce) {
  start();
  tapButton("xingxiangBtn");
  EXPECT_EQ(controller->selectedScreen(), std::static_pointer_cast<kestrova::app::Box>(controller->xingxiangBox));
  EXPECT_FALSE(controller->zhutiBox->visible());
  EXPECT_EQ(controller->zhutiBtn->currentState(), "up");
  EXPECT_EQ(controller->xingxiangBox->HNum, 4);
  EXPECT_NEAR(controller->xingxiangBox->aspectRatio, 16.0 / 13, 1e-12);
  // Waits for the characters' answer before counting. Otherwise their first request could still
  // arrive later and look like a second one.
  ASSERT_TRUE(advanceUntil([&] { return !controller->xingxiangBox->jsonOBJ.isNullish(); }));
  size_t asked = server_->countRequests("/storelist/getList");
  tapButton("xingxiangBtn");  // the selected tab again: nothing
  tapButton("zhutiBtn");
  tapButton("xingxiangBtn");  // shown again: redrawn, not asked again
  frames(2);
  EXPECT_TRUE(controller->xingxiangBox->visible());
  size_t after = server_->countRequests("/storelist/getList");
  // The count covers every getList request whatever its type, so one more is allowed for the
  // themes, which use the same path.
  EXPECT_LE(after, asked + 1);  // at most the theme list, never the characters again
}

TEST_F(StoreControllerTest, PanelsPauseAndResumeTheEditor) {
  start();
  // Checked first, so that the freeze seen next can only come from the event. Each pair below ends
  // with the editor running again, which gives the next source the same start.
  EXPECT_FALSE(editor->stepState().isFrozen());
  // Any store panel's "stopPlayer" freezes the editor, its "resumePlayer" lets it go on.
  controller->zhutiBox->dispatchEventWith("stopPlayer", true);
  EXPECT_TRUE(editor->stepState().isFrozen());
  controller->zhutiBox->dispatchEventWith("resumePlayer", true);
  EXPECT_FALSE(editor->stepState().isFrozen());
  // A touch on the action list does the same, through the list's own events.
  controller->actionContentBox->dispatchEventWith("stopPlayer", true);
  EXPECT_TRUE(editor->stepState().isFrozen());
  controller->actionContentBox->dispatchEventWith("resumePlayer", true);
  EXPECT_FALSE(editor->stepState().isFrozen());
}

TEST_F(StoreControllerTest, PickedActionAndCameraMoveGoIntoTheFilm) {
  start();
  auto character = addCharacter();
  ASSERT_TRUE(character);
  // The toolbar is refreshed with the character selected, and only then is the action button
  // expected to be enabled and tapped.
  controller->freshToolBar();
  EXPECT_TRUE(controller->actionBtn->enabled());
  tapButton("actionBtn");
  // ASSERT stops the test here if no request came, since the next lines read element 0.
  ASSERT_EQ(screen->requests.size(), 1u);
  EXPECT_EQ(screen->requests[0].get("type").toString(), "93");
  // The alias is optional, and value_or gives empty text when there is none. The request must name
  // the selected character, because the double later copies that alias into the pick.
  EXPECT_EQ(screen->requests[0].get("alias").toString(), character->alias().value_or(""));
  EXPECT_TRUE(screen->requests[0].get("used").isArray());
  EXPECT_EQ(controller->selectedScreen(), std::static_pointer_cast<kestrova::app::Box>(controller->actionContentBox));
  EXPECT_TRUE(controller->openActionFlag);
  EXPECT_EQ(controller->actionContentBox->VNum, 3);
  auto list = controller->actionContentBox;
  // The tap point is worked out from the drawn grid, so the list has to be finished first.
  ASSERT_TRUE(advanceUntil([&] { return list->drawFinish(); }));
  frames(2);
  // The first component of the first group is the record behind the grid's cell 0, which is tapped
  // below.
  Value record = list->jsonOBJ.get("data").at(0).get("coms").at(0);
  const auto& grid = list->hBoxVector()[0];
  platform::Point o = grid->textCellOrigin(0);
  // Aims at the middle of the cell: the grid's position, plus the cell's origin in the grid, plus
  // half the cell's size. The vertical part also adds the native panel's own y.
  double x = grid->x() + o.x + list->ItemWidth / 2, y = list->nativePanel->y() + grid->y() + o.y + list->ItemHeight / 2;
  tap(x, y);
  // The pick is expected as soon as the tap returns. Only the material behind it needs waiting
  // for.
  ASSERT_EQ(screen->picks.size(), 1u);
  std::string actionId = record.get("id").toString();
  EXPECT_EQ(screen->picks[0], actionId);
  // The action joins the film when its material has loaded, so the step is asked only after that.
  ASSERT_TRUE(advanceUntil([&] { return editor->pendingMaterialLoads() == 0; }));
  frames(2);
  Value used = editor->getCurStepActionsByAlias(character->alias().value_or(""));
  bool found = false;
  // Searches the list rather than comparing it whole, because the step may hold other actions as
  // well.
  for (size_t i = 0; i < used.length(); ++i) found = found || used.at(i).toString() == actionId;
  EXPECT_TRUE(found) << used.toJson();

  // The camera picker: its pick carries the move's duration into the film.
  tapButton("cameraBtn");
  // Requests are kept in order, so the camera's is the second, at index 1.
  ASSERT_EQ(screen->requests.size(), 2u);
  EXPECT_EQ(screen->requests[1].get("type").toString(), "94");
  auto cameras = controller->cameraContentBox;
  EXPECT_EQ(controller->selectedScreen(), std::static_pointer_cast<kestrova::app::Box>(cameras));
  EXPECT_FALSE(list->visible());
  // There is no first grid until the camera list has been built, and the lines below use it
  // without a check.
  ASSERT_TRUE(advanceUntil([&] { return cameras->hBox0() != nullptr; }));
  Value move = cameras->dataArray().at(0);
  platform::Point c = cameras->hBox0()->imageCellOrigin(0);
  tap(cameras->hBox0()->x() + c.x + cameras->ItemWidth / 2,
      cameras->nativePanel->y() + cameras->hBox0()->y() + c.y + cameras->ItemHeight / 2);
  ASSERT_EQ(screen->picks.size(), 2u);
  EXPECT_EQ(screen->picks[1], move.get("id").toString());
  ASSERT_TRUE(advanceUntil([&] { return editor->pendingMaterialLoads() == 0; }));
  bool moved = false;
  // Looks for any entry that calls moveTo on Camera. Both fields are optional, and an empty one
  // equals neither name, so such entries are passed over.
  for (auto& item : *editor->execStackTem().items)
    moved = moved || (item->object == std::optional<std::string>("Camera") && item->fun == std::optional<std::string>("moveTo"));
  EXPECT_TRUE(moved);

  // Back from a picker returns to the selected tab.
  back();
  // The theme tab was never left by choosing another tab, so closing the picker has to bring it
  // back.
  EXPECT_FALSE(controller->openCameraFlag);
  EXPECT_EQ(controller->selectedScreen(), std::static_pointer_cast<kestrova::app::Box>(controller->zhutiBox));
}

TEST_F(StoreControllerTest, BackClosesTheTopmostThingFirst) {
  start();
  // Collects the events the layout itself hears. This is separate from screen->backs, which counts
  // calls to the double's onBack method.
  std::vector<std::string> heard;
  layout->addEventListener("onBack", platform::callable_fn<void(platform::Event&)>(
                                         owner_.get(), [&heard](platform::Event&) { heard.push_back("onBack"); }));
  // The add dialog: hidden, then the editor screen is left.
  auto addDialog = view<tarvine::Dialog>("addDialog");
  // The dialog gets one button text and one matching callback before it is shown. The callback
  // does nothing, as the test never presses the button.
  Value texts = addDialog->buttonTexts();
  texts.push(Value("x"));
  Value calls = addDialog->callBacks();
  calls.push(Value::function([](const platform::ValueList&) { return Value(); }));
  addDialog->show();
  frames(2);
  // One back does both things: it hides the dialog and tells the editor screen, which the double
  // counts.
  back();
  EXPECT_FALSE(addDialog->isShowing());
  EXPECT_EQ(screen->backs, 1);
  // The music list: closed, back to the selected tab.
  tapButton("musicBtn");
  EXPECT_TRUE(controller->openMusicFlag);
  back();
  EXPECT_FALSE(controller->openMusicFlag);
  EXPECT_EQ(controller->selectedScreen(), std::static_pointer_cast<kestrova::app::Box>(controller->zhutiBox));
  // Nothing open: the layout hears "onBack".
  back();
  // Exactly one entry shows that the first two backs were used up by the dialog and the music list
  // and did not reach the layout as "onBack".
  EXPECT_EQ(heard, (std::vector<std::string>{"onBack"}));
}

TEST_F(StoreControllerTest, MusicListPicksTheFilmsMusicAndStopsWhenClosed) {
  start();
  tapButton("musicBtn");
  // The cast is needed for what only the music panel has, such as isPlayerShowing.
  auto music = std::dynamic_pointer_cast<kestrova::app::MusicVBox>(controller->musicBox);
  ASSERT_TRUE(music);
  EXPECT_EQ(controller->selectedScreen(), controller->musicBox);
  EXPECT_EQ(controller->toolBar.selectedButton(), controller->musicBtn);
  EXPECT_EQ(music->url, controller->musicURL);
  EXPECT_EQ(music->HNum, 3);
  EXPECT_EQ(music->requestNum, 100);
  // The order of the conditions matters: the box must exist before its children are counted, and
  // there must be a child before child 0 is read. Waiting for LOADED makes sure the cell is ready
  // for the tap.
  ASSERT_TRUE(advanceUntil([&] {
    return music->itemBox && music->itemBox->numChildren() > 0 &&
           music->itemBox->getChildAt(0)->loadState == kestrova::app::Item::LOADED;
  }));
  frames(2);
  std::string id = music->dataArray.at(0).get("id").toString();
  // The middle of the first cell is the padding, plus half a gap, plus half the cell. The half gap
  // is there because the grid puts its first cell that far in.
  double pitchX = music->paddingLeft + music->gapWidth / 2 + music->ItemWidth / 2;
  double pitchY = music->nativePanel->y() + music->paddingTop + music->gapHeight / 2 + music->ItemHeight / 2;
  tap(pitchX, pitchY);
  // The film's music is set by the tap itself, with no load to wait for, and the player strip
  // shows at the same time.
  EXPECT_EQ(editor->getBGMusic().value_or(""), id);
  EXPECT_TRUE(music->isPlayerShowing());
  // Back closes the music list at once: the strip goes, nothing is left playing.
  back();
  // Checked after the single frame that back() runs, so the closing must not need a longer wait.
  EXPECT_FALSE(controller->openMusicFlag);
  EXPECT_FALSE(music->isPlayerShowing());
  EXPECT_FALSE(music->visible());
  EXPECT_EQ(editor->getBGMusic().value_or(""), id);  // the film keeps its music
}

TEST_F(StoreControllerTest, TextInputGivesBackTheToolButton) {
  start();
  // The step is given a subtitle before the text button is tapped.
  editor->changeSubtitle("你好", true);
  tapButton("textBtn");
  auto input = view<tarvine::TextInput>("inputText");
  EXPECT_TRUE(input->isShowing());
  EXPECT_EQ(controller->toolBar.selectedButton(), controller->textBtn);
  // While the text button is selected, mButton keeps the button that was selected before it. The
  // "resetmButton" event then selects that one again.
  EXPECT_EQ(controller->mButton, controller->homeBtn);
  layout->dispatchEventWith("resetmButton");
  EXPECT_EQ(controller->toolBar.selectedButton(), controller->homeBtn);
}

TEST_F(StoreControllerTest, SceneBackgroundChangeDisablesTheCamera) {
  start();
  // The event carries the new state as its data: true disables the camera button and false enables
  // it again, so both directions are tried.
  layout->dispatchEventWith("setsceneBackGroundChanged", false, Value(true));
  EXPECT_FALSE(controller->cameraBtn->enabled());
  layout->dispatchEventWith("setsceneBackGroundChanged", false, Value(false));
  EXPECT_TRUE(controller->cameraBtn->enabled());
}

TEST_F(StoreControllerTest, VoiceOnAnEmptyStepShowsThePanelWithoutData) {
  start();
  tapButton("audioBtn");
  EXPECT_TRUE(controller->openRecordFlag);
  // The record panel is a plain Group in the layout and not one of the store boxes, so while it is
  // open there is no selected screen.
  EXPECT_FALSE(controller->selectedScreen());
  EXPECT_TRUE(controller->recordPanel->visible());
  back();
  EXPECT_FALSE(controller->openRecordFlag);
  EXPECT_FALSE(controller->recordPanel->visible());
}

// A second load of the editor makes a new band: the old one is freed and
// dropped, and the theme list, already built, shows the new band and paints
// into it.
TEST_F(StoreControllerTest, ASecondLoadFreesTheOldBandAndTheThemeListShowsTheNewOne) {
  start();
  auto themes = std::dynamic_pointer_cast<kestrova::app::VBox>(controller->zhutiBox);
  ASSERT_TRUE(themes);
  // The theme list must already be built and showing a bitmap. Otherwise the second load would
  // have no old band to replace in it.
  ASSERT_TRUE(advanceUntil([&] { return themes->itemBox && themes->bitmap; }));
  frames(2);
  // Holding the old band keeps the object alive after the controller drops it, so it can still be
  // asked whether it was disposed, and the new band cannot turn up at the same address.
  auto first = controller->bigBitmapData;
  ASSERT_TRUE(first);
  EXPECT_EQ(themes->bitmap->bitmapData(), first);
  // This second load, with the first film still open, is the step under test.
  loadNewFilm();
  frames(2);
  auto second = controller->bigBitmapData;
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_TRUE(first->isDisposed());
  EXPECT_FALSE(second->isDisposed());
  // The five tab and music panels draw into one shared band, so each must be given the new one. A
  // panel left with the old band would paint into a freed bitmap.
  for (const std::shared_ptr<kestrova::app::Box>& panel :
       {std::shared_ptr<kestrova::app::Box>(controller->zhutiBox), std::shared_ptr<kestrova::app::Box>(controller->xingxiangBox),
        std::shared_ptr<kestrova::app::Box>(controller->daojuBox), std::shared_ptr<kestrova::app::Box>(controller->changjingBox),
        std::shared_ptr<kestrova::app::Box>(controller->musicBox)})
    EXPECT_EQ(panel->bitmapData(), second) << panel->alias();
  // The panel's own reference and the bitmap on display are separate, so this is checked as well.
  // If only the first were replaced, the list would paint into a band that nobody sees.
  EXPECT_EQ(themes->bitmap->bitmapData(), second) << "the list shows the band it draws into";
  EXPECT_NE(second->getPixel32(0, 0), 0xFFFFFFFFu) << "repainted in the panel's colour";
}

TEST_F(StoreControllerTest, ClearDisposesEveryPanelAndTheBand) {
  start();
  // Opens the music list first, so that clear is tried with a panel open over the selected tab.
  tapButton("musicBtn");
  // Keeps the band beyond the controller's own reference, since its disposal can be checked only
  // on a live object.
  auto band = controller->bigBitmapData;
  layout->dispatchEventWith("clear");
  EXPECT_FALSE(controller->bigBitmapData);
  EXPECT_TRUE(band->isDisposed());
  EXPECT_FALSE(controller->selectedScreen());
  // Looks at the theme panel, set up by the film load, and the music panel, set up by the tap;
  // both must be back to not initialised.
  for (const std::shared_ptr<kestrova::app::Box>& panel :
       {std::shared_ptr<kestrova::app::Box>(controller->zhutiBox), std::shared_ptr<kestrova::app::Box>(controller->musicBox)})
    EXPECT_FALSE(panel->inited);
}

}  // namespace
}  // namespace panelstest
