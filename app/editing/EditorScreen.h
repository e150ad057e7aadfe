#pragma once
// The editor itself: the root screen of the editor's top screen, hosting
// the layout "editorPortrait" with the editing controller
// (EditorPortraitAction) and the store controller (provided from above this
// library with provideStoreController; without it the layout runs with the
// editing controller alone). The layout's "player" is the film editor and
// "addDialog" the resume dialog.
//
// start(data): the current user becomes the request's "userId"; when that
// user has a local draft the resume dialog is shown two frames later
// ("继续" loads the draft, the second button a new film or the film the
// request names), otherwise a new film is started ("scriptId" absent or
// empty) or the named film loaded, always with the request's
// "requestHeaders"; when the user's draft was lost to a damaged local cache
// the toast "本地草稿已损坏，无法恢复" says so first. The screen and then its layout are pushed on the back
// stack. When the introduction pages are due (IntroduceScreen::isDisplay)
// they are put on top of the runtime's own display list, and dropped at
// their "complete" or when the editor is left.
//
// Leaving: onBack reports "complete" on the top screen with the back
// event's data and clears (the layout gets "clear", the editor is emptied,
// both back-stack entries popped). A native finish request ("event.back"
// with {"isFinish": true}) is served here before the controllers see it: it
// closes without any dialog, and an edited film not yet stored is first
// written as the user's local draft, so nothing is lost.
//
// Material requests: requestMaterialHandler(data) keeps data and passes it
// on to the store controller as "requestMaterialHandler" on the layout; a
// pick ("addMaterial" from a store panel) is added to the film with the
// kept properties merged in when the pick is of the material type that was
// requested (its id starts with the request's "type"), so the properties of
// one request never reach picks of another kind.

#include <memory>

#include "app/shell/TopScreen.h"
#include "engine/layout/UITemplate.h"

namespace tarvine {
class Editor;
}

namespace kestrova::app {

class EditorMainScreen;
class IntroduceScreen;

class EditorScreen : public TopScreen {
  PLATFORM_OBJECT(EditorScreen)
 public:
  static constexpr const char* RESUME_TITLE = "发现有未保存的动画\n是否继续编辑？    ";
  static constexpr const char* RESUME_CONTINUE = "继续";
  static constexpr const char* RESUME_CREATE = "创建新动画";
  static constexpr const char* RESUME_OPEN = "打开已选动画";
  static constexpr const char* TEXT_DRAFT_LOST = "本地草稿已损坏，无法恢复";
  static constexpr const char* EVENT_ADD_MATERIAL = "addMaterial";
  static constexpr const char* EVENT_REQUEST_MATERIAL = "requestMaterialHandler";
  static constexpr const char* EVENT_CLEAR = "clear";

  EditorScreen();
  ~EditorScreen() override;

  // The store controller of the layout (empty: none).
  static void provideStoreController(tarvine::UITemplate::InteractionClass controller);

  void start(const platform::Value& data) override;
  virtual void clear();
  // Leaves the editor; event may be null (a controller's own back).
  void onBack(platform::Event* event);
  void onPublish(const std::string& videoPath);
  void requestMaterialHandler(const platform::Value& data);
  virtual void addMaterial(platform::Event& event);
  void resize(double width, double height);

  std::shared_ptr<tarvine::Editor> editor() const;
  // The introduction pages while they are shown, else null.
  const std::shared_ptr<IntroduceScreen>& introduceScreen() const { return introduceScreen_; }
  const platform::Value& saveProperty() const { return _saveProperty; }

 protected:
  void initialize() override;
  // The layout this screen hosts, with its controllers (the screen's
  // context given); a screen of another layout replaces it.
  virtual tarvine::UITemplateRef makeLayout(const platform::Value& context);
  // Pushes this screen and then its layout on the back stack.
  void pushOnBackStack();
  // Takes this screen's entries off the back stack.
  void popFromBackStack();
  platform::Value boundFunction(void (EditorScreen::*method)());

 private:
  void onResizeEvent(platform::Event&) { resize(width(), height()); }
  void onBackEvent(platform::Event& event) { onBack(&event); }
  void onLayoutBack(platform::Event& event);
  void showResumeDialog();
  void showResumeDialogNow(const platform::ValueList&);
  void loadLocal();
  void loadNew();
  void loadRemote();
  std::shared_ptr<EditorMainScreen> mainScreen() const;
  void showIntroduction();
  void onIntroduceComplete(platform::Event&);
  void dropIntroduction();

  platform::Value _saveProperty = platform::Value(nullptr);
  int pushes_ = 0;
  std::shared_ptr<IntroduceScreen> introduceScreen_;
};

}  // namespace kestrova::app
