#pragma once
// The store controller, the editor layout's second controller. It owns the
// material store of the editor screen: the four store tabs (themes,
// characters, props, scenes), the music list, a theme's contents and the
// action and camera-move pickers, one of which (selectedScreen) shows at a
// time; it drives the editor's tool bar (home, action, camera, text, voice,
// music), opens the record panel, pauses the editor while a store panel is
// touched ("stopPlayer") and resumes it after ("resumePlayer").
//
// Until the editor reports its first load the tabs and the music button are
// disabled; each load-complete report enables them, makes a new band (one
// bitmap as wide as the panels and four panel heights tall, shared by the
// five list panels; the previous one is dropped, never freed while a panel
// may still show it) and opens the theme tab. A panel is configured (url,
// cells per row, page size, thumbnail aspect, rows for the pickers) and
// initialised the first time it is shown, and only redrawn (loadJson) when
// shown again.
//
// Back ("event.back" on the layout) closes the topmost open thing, in this
// order: a dialog (the add dialog also leaves the editor screen), a running
// export, playback, the subtitle input, the record panel or music list, a
// picker, a theme's contents; with none of them "onBack" goes to the layout.
// "clear" disposes every panel, drops the band and hides the input.
//
// The music list's "cancel" is called by name, the other panels through the
// panel base. The editor screen is reached by name (its "requestMaterialHandler" and
// "onBack" methods); the record panel by its view and, where its class
// offers them, its "reset" and "cancel" methods, its "dataProvider" and its
// "onRecordStart"/"onRecordEnd" callbacks.

#include <memory>
#include <string>

#include "app/store/ActionContentVBox.h"
#include "app/store/Box.h"
#include "app/store/CameraContentVBox.h"
#include "engine/editor/Editor.h"
#include "engine/layout/Action.h"
#include "engine/layout/HGroup.h"
#include "engine/layout/UITemplate.h"
#include "engine/layout/VGroup.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ButtonBar.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/TextInput.h"
#include "platform/runtime/BitmapData.h"

namespace kestrova::app {

class MaterialMarketAction : public tarvine::Action {
  PLATFORM_OBJECT(MaterialMarketAction)
 public:
  MaterialMarketAction();
  ~MaterialMarketAction() override;

  void initialize(const std::shared_ptr<tarvine::IViewControl>& view) override;

  void onEditorLoadComplete();
  void zhutiBtnOnTap();
  void xingxiangBtnOnTap();
  void daojuBtnOnTap();
  void changjingBtnOnTap();
  void onHomeBtnTap();
  void onMusicBtnTap();
  void openTheme(platform::Event* event);
  void backFromTheme();
  void backToMaterial();
  void onActionBtnTap();
  void openActionStore();
  void onCameraBtnTap(platform::Event* event);
  void openCameraStore();
  void onRequestMaterialHandler(platform::Event& event);
  void showActionScreen();
  void showCameraScreen();
  void onTextBtnTap(platform::Event* event);
  void resetmButton();
  void onAudioBtnTap();
  void onRecordStart();
  void onRecordEnd();
  void hideSoundPanel();
  void freshToolBar();
  void clear();
  void onBack();

  const std::shared_ptr<Box>& selectedScreen() const { return _selectedScreen; }
  void setSelectedScreen(const std::shared_ptr<Box>& screen);
  const tarvine::ButtonRef& selectedBtn() const { return _selectedBtn; }
  void setSelectedBtn(const tarvine::ButtonRef& button);

  // Bound from the layout.
  std::shared_ptr<tarvine::UITemplate> root;
  std::shared_ptr<tarvine::Editor> player;
  // The theme list, the three paged lists, the music list and a theme's
  // contents, used through the panel base (the music list's "cancel" by name).
  std::shared_ptr<Box> zhutiBox;
  std::shared_ptr<Box> xingxiangBox, daojuBox, changjingBox;
  std::shared_ptr<Box> musicBox;
  std::shared_ptr<Box> zhutiContentBox;
  std::shared_ptr<ActionContentVBox> actionContentBox;
  std::shared_ptr<CameraContentVBox> cameraContentBox;
  tarvine::ButtonRef zhutiBtn, xingxiangBtn, daojuBtn, changjingBtn;
  tarvine::ButtonRef homeBtn, actionBtn, cameraBtn, textBtn, audioBtn, musicBtn;
  std::shared_ptr<tarvine::HGroup> backFromThemeBar;
  tarvine::ButtonRef backFromThemeBtn;
  std::shared_ptr<tarvine::Label> themeTitle;
  std::shared_ptr<tarvine::ViewControl> timeline;
  tarvine::ButtonRef playBtn, publishBtn;
  std::shared_ptr<tarvine::TextInput> inputText;
  std::shared_ptr<tarvine::ViewControl> recordPanel;
  std::shared_ptr<tarvine::ViewControl> editorGroup;
  std::shared_ptr<tarvine::Dialog> backDialog, failDialog, addDialog;

  // The editor screen (held weakly; reached by its reflected methods).
  std::shared_ptr<platform::Object> external() const { return external_.lock(); }
  void setExternal(const std::shared_ptr<platform::Object>& screen) { external_ = screen; }

  tarvine::ButtonBar toolBar;
  tarvine::ButtonRef mButton;
  std::string zhutiURL, xingxiangURL, daojuURL, changjingURL, musicURL, actionURL, cameraURL;
  platform::BitmapDataRef bigBitmapData;
  bool openThemeFlag = false;
  bool openActionFlag = false, openCameraFlag = false;
  bool openRecordFlag = false, openMusicFlag = false;
  bool sceneBackGroundChanged = false;

 private:
  // One tab's behaviour: select the button, show the panel, load it once.
  void openTab(const tarvine::ButtonRef& button, const std::shared_ptr<Box>& panel);
  void showPanel(const std::shared_ptr<Box>& panel);
  static void placeInLayout(Box& panel);
  static double laidOutSize(const Box& panel, bool horizontal);
  void configure(Box& panel) const;
  void selectTool(const tarvine::ButtonRef& button);
  void requestMaterial(const platform::Value& data);
  void showRecordPanel(bool show);
  void callRecordPanel(const char* method, const platform::ValueList& args = {});

  void onZhutiTap(platform::Event&) { zhutiBtnOnTap(); }
  void onXingxiangTap(platform::Event&) { xingxiangBtnOnTap(); }
  void onDaojuTap(platform::Event&) { daojuBtnOnTap(); }
  void onChangjingTap(platform::Event&) { changjingBtnOnTap(); }
  void onBackFromThemeTap(platform::Event&) { backFromTheme(); }
  void onHomeTap(platform::Event&) { onHomeBtnTap(); }
  void onActionTap(platform::Event&) { onActionBtnTap(); }
  void onCameraTap(platform::Event& e) { onCameraBtnTap(&e); }
  void onTextTap(platform::Event& e) { onTextBtnTap(&e); }
  void onAudioTap(platform::Event&) { onAudioBtnTap(); }
  void onMusicTap(platform::Event&) { onMusicBtnTap(); }
  void onOpenThemeEvent(platform::Event& e) { openTheme(&e); }
  void onStopPlayer(platform::Event&);
  void onResumePlayer(platform::Event&);
  void onClearEvent(platform::Event&) { clear(); }
  void onBackEvent(platform::Event&) { onBack(); }
  void onHideRecordPanel(platform::Event&) { hideSoundPanel(); }
  void onSceneBackGroundChanged(platform::Event& e);
  void onFreshToolBar(platform::Event&) { freshToolBar(); }
  void onResetmButton(platform::Event&) { resetmButton(); }

  std::weak_ptr<platform::Object> external_;
  std::shared_ptr<Box> _selectedScreen;
  tarvine::ButtonRef _selectedBtn;
};

}  // namespace kestrova::app
