/*
 * Runs Main against fake screens and checks which of them are its children, what request data
 * reaches them and what its "complete" event carries. The fixture registers a factory per
 * TopScreens kind that records each FakeScreen it hands out, so a test sends a request, picks the
 * newest fake with last() and reads the child order with shown(). Completion comes from the other
 * end: a test calls back() on a fake, and the listener added in SetUp stores the event's data. The
 * factories are registered outside the fixture and capture it, so TearDown has to take them out
 * again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppStage.h"
#include "app/shell/Main.h"
#include "app/shell/TopScreens.h"
#include "engine/assets/StorageManager.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Stage.h"
#include "platform/ui/Theme.h"

namespace {

using apptest::FakeScreen;
using kestrova::app::Main;
using kestrova::app::TopScreens;
using platform::Value;

class MainTest : public apptest::AppStage {
 protected:
  void SetUp() override {
    AppStage::SetUp();
    made.clear();
    for (auto kind : {TopScreens::Kind::Editor, TopScreens::Kind::Player, TopScreens::Kind::Template,
                      TopScreens::Kind::Export}) {
      TopScreens::provide(kind, [this, kind] {
        auto s = std::make_shared<FakeScreen>();
        // Fakes are kept in order of creation, and the shared pointer held here keeps a screen
        // readable after Main has taken it off.
        made.emplace_back(kind, s);
        return s;
      });
    }
    nativeStage = std::make_shared<platform::classic::Stage>(750, 1334);
    // The viewport starts 40 rows down a stage of 1334, which leaves 1294. Because the two heights
    // differ, the size test can tell a screen fitted to the viewport from one fitted to the stage.
    graph = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, 40, 750, 1294));
    main = std::make_shared<Main>();
    graph->setRoot(main);
    main->on("complete", [this](platform::Event& e) {
      completes.push_back(e.data());
      // The idle mode is sampled inside the listener, since only there can a test see whether it
      // was reset before the event and not just after it. Entry i belongs to completes[i].
      idleAtComplete.push_back(platform::NativeApplication::nativeApplication()->systemIdleMode());
    });
  }
  void TearDown() override {
    for (auto kind : {TopScreens::Kind::Editor, TopScreens::Kind::Player, TopScreens::Kind::Template,
                      TopScreens::Kind::Export})
      TopScreens::provide(kind, nullptr);
    main.reset();
    graph.reset();
    AppStage::TearDown();
  }
  static Value request(const char* json) { return Value::fromJson(json); }
  // Searches from the newest entry, because a kind can be made more than once, as exports are.
  // Null means that no screen of that kind was ever requested from its factory.
  std::shared_ptr<FakeScreen> last(TopScreens::Kind kind) const {
    for (auto it = made.rbegin(); it != made.rend(); ++it)
      if (it->first == kind) return it->second;
    return nullptr;
  }
  // The outer loop walks Main's children, so the names come out in child order, the last one on
  // top, whatever order the screens were made in. A child that no factory here made is skipped.
  std::vector<std::string> shown() const {
    std::vector<std::string> out;
    for (const auto& child : main->children()) {
      for (const auto& [kind, screen] : made) {
        if (child != screen) continue;
        out.push_back(kind == TopScreens::Kind::Editor ? "editor"
                      : kind == TopScreens::Kind::Player ? "player"
                      : kind == TopScreens::Kind::Template ? "template"
                                                           : "export");
      }
    }
    return out;
  }

  std::vector<std::pair<TopScreens::Kind, std::shared_ptr<FakeScreen>>> made;
  std::shared_ptr<platform::classic::Stage> nativeStage;
  std::shared_ptr<platform::SceneGraph> graph;
  std::shared_ptr<Main> main;
  std::vector<Value> completes;
  std::vector<std::string> idleAtComplete;
};

TEST_F(MainTest, ReachingTheStageTurnsTheCacheOnAndInstallsTheTheme) {
  EXPECT_TRUE(tarvine::StorageManager::instance().enabled());
  EXPECT_TRUE(platform::ui::Theme::current());
}

TEST_F(MainTest, ANonEmptyTokenBecomesTheOnlyRequestHeader) {
  struct Case {
    const char* json;
    const char* headers;  // null: no "requestHeaders"
  };
  // A token that is empty, absent or not a string adds no header. In the last row the headers sent
  // with the request are replaced, not merged: "Other" is gone from the result.
  const Case cases[] = {
      {R"({"token":"abc","scriptId":"1"})", R"({"X-TOKEN-ID":"abc"})"},
      {R"({"token":""})", nullptr},
      {R"({"scriptId":"1"})", nullptr},
      {R"({"token":12345})", nullptr},
      {R"({"token":"abc","requestHeaders":{"Other":"x"}})", R"({"X-TOKEN-ID":"abc"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Value data = request(c.json);
    // The result says whether the data could be used, not whether a header was added: rows without
    // a token return true as well, and only the null value below returns false.
    EXPECT_TRUE(Main::addRequestHeader(data));
    if (c.headers)
      EXPECT_EQ(data.get("requestHeaders").toJson(), c.headers);
    else
      EXPECT_TRUE(data.get("requestHeaders").isUndefined());
  }
  Value nothing(nullptr);
  EXPECT_FALSE(Main::addRequestHeader(nothing));
}

TEST_F(MainTest, EachRequestShowsItsScreenSizedToTheBackBufferAndTakesTheOthersOff) {
  main->startAnimoraPlayer(request(R"({"scriptId":"1","token":"t"})"));
  auto player = last(TopScreens::Kind::Player);
  ASSERT_TRUE(player);
  EXPECT_EQ(shown(), std::vector<std::string>{"player"});
  EXPECT_DOUBLE_EQ(player->width(), 750);
  EXPECT_DOUBLE_EQ(player->height(), 1294);
  ASSERT_EQ(player->starts.size(), 1u);
  EXPECT_EQ(player->starts[0].get("requestHeaders").get("X-TOKEN-ID").toString(), "t");

  main->startAnimoraEditor(request(R"({"userId":"u"})"));
  EXPECT_EQ(shown(), std::vector<std::string>{"editor"});  // the player is off, not disposed
  EXPECT_FALSE(player->isDisposed());
  auto editor = last(TopScreens::Kind::Editor);
  main->startAnimoraEditor(request(R"({"userId":"u2"})"));
  EXPECT_EQ(last(TopScreens::Kind::Editor), editor);  // reused, started again
  EXPECT_EQ(editor->starts.size(), 2u);

  main->startAnimoraExport(request(R"({"scriptId":"2","weiboId":"w"})"));
  auto firstExport = last(TopScreens::Kind::Export);
  EXPECT_EQ(firstExport->context.get("weiboId").toString(), "w");
  EXPECT_EQ(shown(), std::vector<std::string>{"export"});
  // An export already on the stage stays when the next one starts, so two distinct screens are
  // listed.
  main->startAnimoraExport(request(R"({"scriptId":"3"})"));
  EXPECT_NE(last(TopScreens::Kind::Export), firstExport);  // a new one every time
  EXPECT_EQ(shown(), (std::vector<std::string>{"export", "export"}));

  main->startAnimoraEditor(request(R"({})"));
  EXPECT_EQ(shown(), (std::vector<std::string>{"export", "export", "editor"}));  // above the finished exports

  // Starting the player leaves the template beneath it, while starting the template again takes
  // the player off. The exports stay throughout.
  main->startAnimoraTemplate(request(R"({})"));
  main->startAnimoraPlayer(request(R"({})"));
  EXPECT_EQ(shown(), (std::vector<std::string>{"export", "export", "template", "player"}));
  main->startAnimoraTemplate(request(R"({})"));
  EXPECT_EQ(shown(), (std::vector<std::string>{"export", "export", "template"}));
}

TEST_F(MainTest, CompleteReachesTheMainClassUnchangedAfterTheIdleModeWentBackToNormal) {
  main->startAnimoraPlayer(request(R"({"scriptId":"1"})"));
  // Moves the idle mode away from normal first, so that "normal" in the listener shows that
  // completing reset it.
  kestrova::app::Common::IdleSkeepAwake();
  Value result = request(R"({"isShare":true,"weiboId":"w"})");
  last(TopScreens::Kind::Player)->back(result);
  ASSERT_EQ(completes.size(), 1u);
  EXPECT_EQ(completes[0].toJson(), R"({"isShare":true,"weiboId":"w"})");
  EXPECT_EQ(idleAtComplete[0], "normal");
  last(TopScreens::Kind::Player)->back(Value(nullptr));
  EXPECT_TRUE(completes[1].isNull());
}

TEST_F(MainTest, ARequestWithoutDataOrWithoutAScreenCompletesAtOnceWithNothing) {
  main->startAnimoraPlayer(Value(nullptr));
  main->startAnimoraExport(Value("not an object"));
  // The first two calls fail on their data; this one has a valid object but no factory to make a
  // screen. All three must still complete, once each and with null.
  TopScreens::provide(TopScreens::Kind::Template, nullptr);
  main->startAnimoraTemplate(request("{}"));
  EXPECT_EQ(completes.size(), 3u);
  for (const Value& v : completes) EXPECT_TRUE(v.isNull());
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(main->numChildren(), 0);
}

}  // namespace
