#pragma once
// The editor's top screen, shown by the screen root for an editor request:
// a panel screen holding a stack screen navigator that fills it, with two
// screens: the editor (EditorScreen, made once and the navigator's root)
// and the publish page ("screen.animora.publish"), made each time it is
// pushed and popped by its "complete". start(data) keeps the request and
// starts the editor with it.
//
// The publish page lives above this library; whoever builds the program
// provides its maker (providePublishScreen), which gets the page's context
// ({"scriptId", "videoPath", "token", "clear"}) for each page it makes.
// Without one the editor stays open when a film is published and a warning
// is logged.

#include <functional>
#include <memory>

#include "app/shell/TopScreen.h"
#include "platform/ui/StackScreenNavigator.h"

namespace kestrova::app {

class EditorScreen;

class EditorMainScreen : public TopScreen {
  PLATFORM_OBJECT(EditorMainScreen)
 public:
  static constexpr const char* SCREEN_PUBLISH = "screen.animora.publish";
  static constexpr const char* SCREEN_EDITOR = "screen.animora.editor";
  using PublishMaker = std::function<platform::DisplayObjectRef(const platform::Value& context)>;

  EditorMainScreen();
  ~EditorMainScreen() override;

  // The publish page's maker (null: none).
  static void providePublishScreen(PublishMaker maker);

  void start(const platform::Value& data) override;
  // Opens the publish page with that context; false when there is none.
  bool openPublish(const platform::Value& context);

  const std::shared_ptr<EditorScreen>& editorScreen() const { return _editorScreen; }
  const platform::ui::StackScreenNavigatorRef& navigator() const { return _navigator; }

  void dispose() override;

 protected:
  void initialize() override;
  // The navigator's root screen, made once by initialize.
  virtual std::shared_ptr<EditorScreen> makeEditorScreen();

 private:
  platform::ui::StackScreenNavigatorRef _navigator;
  std::shared_ptr<EditorScreen> _editorScreen;
  // The context of the publish page the navigator makes next.
  platform::Value publishContext_ = platform::Value(nullptr);
};

}  // namespace kestrova::app
