#pragma once
// Set-up of the editor tests: the screenplay tests' stand-in and cache, the
// scene units, a fresh camera, and editors made on demand (disposed at the
// end of the test). Helpers read a film's statements as one line each and
// record what a player shows while it plays.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/editor/Editor.h"
#include "engine/foundation/Base64.h"
#include "engine/player/LocalScriptServer.h"
#include "engine/player/MxSubtitle.h"
#include "engine/player/tests/ScreenplayTestSupport.h"
#include "engine/player/tests/ScriptTestUtil.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"

namespace editor_test {

class EditorFixture : public screenplay_test::ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    tarvine::MxGlobal::initialization();
    tarvine::MxCamera::resetInstance();
  }
  void TearDown() override {
    for (auto& view : views_) view->dispose();
    views_.clear();
    ServiceFixture::TearDown();
  }

  template <class T = tarvine::Editor>
  std::shared_ptr<T> make() {
    auto view = std::make_shared<T>();
    view->initialize();
    view->setWidth(854);
    view->setHeight(480);
    views_.push_back(view);
    return view;
  }

  // The events of these types, in order ("notify" as "notify:" + its type).
  std::shared_ptr<std::vector<std::string>> record(const std::shared_ptr<tarvine::Player>& view,
                                                   const std::vector<std::string>& types) {
    auto out = std::make_shared<std::vector<std::string>>();
    for (const auto& type : types)
      view->addEventListener(type, platform::makeListener([out](platform::Event& e) {
                               std::string line = e.type();
                               if (e.type() == "notify") line += ":" + e.data().get("type").toString();
                               out->push_back(line);
                             }));
    return out;
  }

  // What a player shows while it plays: each step entered, with the subtitle
  // on screen once its statements ran.
  std::shared_ptr<std::vector<std::string>> trace(const std::shared_ptr<tarvine::Player>& view) {
    auto out = std::make_shared<std::vector<std::string>>();
    std::weak_ptr<tarvine::Player> weak = view;
    view->addEventListener("notify", platform::makeListener([out, weak](platform::Event& e) {
                             auto v = weak.lock();
                             if (!v || e.data().get("type").toString() != "notify.step.selected") return;
                             out->push_back(e.data().get("index").toString() + ":" +
                                            (v->subtitle() ? v->subtitle()->text() : std::string("~")));
                           }));
    return out;
  }

  // Every statement of the player's film as one line.
  static std::vector<std::string> film(const tarvine::Player& view) {
    std::vector<std::string> out;
    for (const auto& item : *view.execStack()->items) out.push_back(tarvine::test::describe(*item));
    return out;
  }

  static std::string draft() {
    auto bytes = tarvine::LocalScriptServer::instance().getScript(tarvine::ConfigInfo::instance()->currentUser);
    return bytes ? bytes->toString() : std::string("<none>");
  }

  void loadNew(const std::shared_ptr<tarvine::Editor>& editor) {
    editor->loadNew(tokenHeader());
    settle(200);
  }

 private:
  std::vector<std::shared_ptr<tarvine::Player>> views_;
};

}  // namespace editor_test
