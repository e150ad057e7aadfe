#pragma once
// Fixture of the editor screen tests: the main class on a phone with the
// real editor screen (this folder's makers installed), the sample materials
// and the film service served by the loopback stand-in with the
// configuration pointed at them, the exporter replaced by a recorder that
// advances the film on its own clock, and a publish page that records the
// context it was opened with.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/editing/EditingScreens.h"
#include "app/editing/EditorMainScreen.h"
#include "app/editing/EditorPortraitAction.h"
#include "app/editing/EditorScreen.h"
#include "app/shell/BackManager.h"
#include "app/shell/IntroduceScreen.h"
#include "app/shell/tests/FilmScreens.h"
#include "engine/assets/StorageManager.h"
#include "engine/editor/Editor.h"
#include "engine/foundation/Ticker.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/scene/tests/TapOn.h"
#include "platform/ui/PanelScreen.h"
#include "tools/server/FilmService.h"

namespace edittest {

// The publish page: keeps the context it was shown with.
class FakePublish : public platform::ui::PanelScreen {
  PLATFORM_OBJECT(FakePublish)
 public:
  platform::Value context = platform::Value(nullptr);
};

inline const platform::ClassInfo& FakePublish::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<FakePublish>("FakePublish", &platform::ui::PanelScreen::staticClassInfo())
          .field("context", &FakePublish::context)
          .build();
  return info;
}

class EditorScreens : public apptest::FilmScreens {
 protected:
  static constexpr const char* kEditor = "callStartAnimoraEditorActivity";

  void SetUp() override {
    FilmScreens::SetUp();
    // Drafts are kept per user: each test edits as a user of its own.
    user = std::string("u-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    kestrova::app::EditingScreens::install();
    publishes = std::make_shared<std::vector<std::shared_ptr<FakePublish>>>();
    std::weak_ptr<std::vector<std::shared_ptr<FakePublish>>> shown = publishes;
    kestrova::app::EditorMainScreen::providePublishScreen([shown](const platform::Value& context) -> platform::DisplayObjectRef {
      auto page = std::make_shared<FakePublish>();
      page->context = context;
      if (auto list = shown.lock()) list->push_back(page);
      return page;
    });
    service = std::make_unique<tools::FilmService>(server);
    service->setToken(kToken);
  }

  void TearDown() override {
    kestrova::app::EditorMainScreen::providePublishScreen(nullptr);
    kestrova::app::TopScreens::provide(kestrova::app::TopScreens::Kind::Editor, nullptr);
    FilmScreens::TearDown();
  }

  // The main class started, with the film service's addresses configured;
  // unless `introductionDue`, the user has seen this version's introduction.
  void launchEditor(int w = 750, int h = 1334, double dpi = 326) {
    launch(w, h, dpi);
    if (!introductionDue) introductionSeen();
    auto config = tarvine::ConfigInfo::instance();
    config->createScriptUrl = service->createScriptUrl();
    config->previewSaveUrl = service->previewSaveUrl();
    config->scriptSaveUrl = service->scriptSaveUrl();
  }

  // A returning user: this version's introduction pages were leafed through
  // before, so none lie over the editor when it opens.
  static void introductionSeen() {
    using kestrova::app::IntroduceScreen;
    tarvine::StorageManager::instance().putString(
        IntroduceScreen::ID_VERSION, platform::NativeApplication::nativeApplication()->versionNumber(),
        IntroduceScreen::DOMAIN, 0);
  }

  platform::Value editorRequest(bool withFilm) const {
    platform::Value data = platform::Value::map();
    data.set("userId", platform::Value(user));
    data.set("token", platform::Value(kToken));
    data.set("isCreate", platform::Value(!withFilm));
    if (withFilm) {
      data.set("scriptId", platform::Value(samplegen::FILM_ID));
      data.set("scriptUrl", platform::Value(filmUrl()));
    }
    return data;
  }

  std::shared_ptr<kestrova::app::EditorMainScreen> mainScreen() const {
    return std::dynamic_pointer_cast<kestrova::app::EditorMainScreen>(app->root()->editorScreen());
  }
  std::shared_ptr<kestrova::app::EditorScreen> screen() const {
    auto main = mainScreen();
    return main ? main->editorScreen() : nullptr;
  }
  tarvine::UITemplateRef layout() const { return screen()->uiTemplate(); }
  std::shared_ptr<tarvine::Editor> editor() const { return screen()->editor(); }
  template <class T>
  std::shared_ptr<T> at(const char* alias) const {
    return view<T>(layout(), alias);
  }
  bool shown(const char* alias) const {
    auto v = at<tarvine::ViewControl>(alias);
    return v && v->exists();
  }
  // A finger on the named control, at its centre on the screen.
  void tap(const char* alias) { platform::test::tapOn(*app->sceneGraph(), *at<tarvine::ViewControl>(alias)); }

  // Sends an editor request and waits until the film is open on its first step.
  void openEditor(bool withFilm) {
    shell().send(kEditor, editorRequest(withFilm));
    ASSERT_TRUE(loaded());
  }
  // Waits until the film is loaded and its first step open.
  bool loaded() {
    auto film = editor();
    if (!film) return false;
    bool ok = advanceUntil([&] { return film->movie() && film->scene() && !tarvine::Loading::current(); }, 20000);
    advance(50);
    return ok;
  }

  // A subtitle on the open step: an edit of the film.
  void editSubtitle(const std::string& text) {
    auto input = at<tarvine::TextInput>("inputText");
    input->setText(text);
    editor()->changeSubtitle(text, false);
  }

  std::string user;
  // A fresh installation: the introduction pages lie over the editor when it opens.
  bool introductionDue = false;
  std::unique_ptr<tools::FilmService> service;
  std::shared_ptr<std::vector<std::shared_ptr<FakePublish>>> publishes;
};

}  // namespace edittest
