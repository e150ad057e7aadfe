/*
 * Drives the main class from outside: a native stage is created, the class is added to it, and
 * requests are sent through the fake shell. What comes back is read from the shell's recorded
 * calls and logs, from the fake screens' recorded starts, and from whether the scene graph runs.
 * Time moves when a test advances the manual clock, so the one-second deferral can be checked to
 * the millisecond. The last test builds splash screens directly and needs no fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppStage.h"
#include "app/shell/Main.h"
#include "app/shell/SplashScreen.h"
#include "app/shell/TopScreens.h"
#include "app/shell/animoraMobile.h"
#include "engine/assets/StorageManager.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/scene/classic/Bitmap.h"
#include "platform/scene/classic/Shape.h"
#include "platform/scene/classic/Stage.h"
#include "platform/ui/Theme.h"

namespace {

using apptest::FakeScreen;
using kestrova::app::animoraMobile;
using kestrova::app::TopScreens;
using platform::Value;

// Spelled out instead of taken from animoraMobile, so that changing an event name there makes
// these tests fail.
constexpr const char* kPlayer = "callStartAnimoraPlayerActivity";
constexpr const char* kEditor = "callStartAnimoraEditorActivity";
constexpr const char* kExport = "callStartAnimoraExportActivity";
constexpr const char* kFinish = "callFinishAirActivity";

class AnimoraMobileTest : public apptest::AppStage {
 protected:
  void SetUp() override {
    AppStage::SetUp();
    screens.clear();
    for (auto kind : {TopScreens::Kind::Editor, TopScreens::Kind::Player, TopScreens::Kind::Export}) {
      // Provided before launch() calls create(), which keeps makers that are already set;
      // otherwise the real player and export screens would open.
      TopScreens::provide(kind, [this] {
        auto s = std::make_shared<FakeScreen>();
        screens.push_back(s);
        return s;
      });
    }
  }
  void TearDown() override {
    // The makers capture this fixture, so they are withdrawn before it is destroyed.
    for (auto kind : {TopScreens::Kind::Editor, TopScreens::Kind::Player, TopScreens::Kind::Export})
      TopScreens::provide(kind, nullptr);
    // The app is taken off its stage before either is released; a test that failed before
    // launching has no app at all.
    if (app && app->parent()) nativeStage->removeChild(app.get());
    app.reset();
    nativeStage.reset();
    AppStage::TearDown();
  }
  // Starts the main class on a native stage of the screen's size.
  void launch(int w = 750, int h = 1334, bool load = true) {
    // The resolution has to be set before addChild(), which runs init() and, with a sized stage,
    // start() within the call.
    platform::Capabilities::setScreenResolution(w, h);
    nativeStage = std::make_shared<platform::classic::Stage>(w, h);
    app = animoraMobile::create();
    nativeStage->addChild(app);
    if (load) waitForUI();
  }
  void waitForUI() {
    // Gives loading at most 400 rounds of 5 ms, 2000 ms on the manual clock. The ASSERT below
    // leaves this helper alone, so a failed wait does not stop the calling test.
    for (int i = 0; i < 400 && !app->isUILoaded(); ++i) {
      platform::RunLoop::main().pump(5);
      advance(5);
    }
    ASSERT_TRUE(app->isUILoaded());
  }
  void send(const char* type, const char* json) {
    // No text becomes a null value, which is not a map and is therefore what accept() refuses.
    shell().send(type, json ? Value::fromJson(json) : Value(nullptr));
  }

  std::shared_ptr<platform::classic::Stage> nativeStage;
  std::shared_ptr<animoraMobile> app;
  std::vector<std::shared_ptr<FakeScreen>> screens;
};

TEST_F(AnimoraMobileTest, StartUpReadsTheConfigurationLoadsTheUIHandsOverTheWindowAndSleeps) {
  // Not waiting for the UI lets the test see the state between start() and the end of loading:
  // picture shown, viewport set, shell not yet called.
  launch(750, 1334, false);
  EXPECT_EQ(nativeStage->color(), 0x484646u);
  EXPECT_EQ(nativeStage->align(), "TL");
  EXPECT_EQ(nativeStage->scaleMode(), "noScale");
  EXPECT_EQ(nativeStage->orientation(), "portrait");
  EXPECT_FALSE(nativeStage->autoOrients());
  EXPECT_EQ(shell().logs, std::vector<std::string>{"w:=750, h:=1334, fw:=750, fh:=1334"});
  EXPECT_EQ(tarvine::ConfigInfo::instance()->scriptSaveUrl, "http://127.0.0.1:8080/script/save");
  ASSERT_EQ(app->numChildren(), 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<kestrova::app::SplashScreen>(app->getChildAt(0)));
  ASSERT_TRUE(app->sceneGraph());
  const platform::Rectangle port = app->sceneGraph()->viewPort();
  // 1334 less the 40 free rows leaves 1294.
  EXPECT_EQ(port, platform::Rectangle(0, 40, 750, 1294));
  EXPECT_TRUE(shell().calls.empty());

  waitForUI();
  EXPECT_EQ(shell().calls, std::vector<std::string>{"startMainActivity"});
  EXPECT_EQ(app->numChildren(), 0);  // the launch picture is gone
  EXPECT_FALSE(app->isAwake());
  ASSERT_TRUE(app->root());
  EXPECT_TRUE(tarvine::StorageManager::instance().enabled());
  // The flush and the web-view pause checked below are traces of deactivate(), which ends the
  // loading.
  EXPECT_TRUE(tarvine::StorageManager::instance().isFlushed());
  EXPECT_TRUE(platform::ui::Theme::current());
  EXPECT_GE(apptest::Bridge::pauses(), 1);
  EXPECT_TRUE(platform::RunLoop::main().isManual());
}

TEST_F(AnimoraMobileTest, TheViewportLeaves60RowsOnTheWidestScreenAnd40Elsewhere) {
  launch(1242, 2208, false);
  // 2208 - 60 = 2148. The 1080 wide screen further down shows that 60 belongs to the width 1242
  // alone, not to large screens in general.
  EXPECT_EQ(app->sceneGraph()->viewPort(), platform::Rectangle(0, 60, 1242, 2148));
  EXPECT_EQ(animoraMobile::viewportTop(750), 40);
  EXPECT_EQ(animoraMobile::viewportTop(1080), 40);
  EXPECT_STREQ(animoraMobile::splashFor(1242, 2208), "splash/Default-414w-736h@3x.png");
  EXPECT_STREQ(animoraMobile::splashFor(640, 1136), "splash/Default-568h@2x.png");
  EXPECT_STREQ(animoraMobile::splashFor(750, 1334), "splash/Default-375w-667h@2x.png");
  EXPECT_STREQ(animoraMobile::splashFor(1080, 1920), "splash/Default@2x.png");
}

TEST_F(AnimoraMobileTest, AStageWithoutASizeStartsOnceAtTheFirstResizeWithBothSides) {
  platform::Capabilities::setScreenResolution(750, 1334);
  nativeStage = std::make_shared<platform::classic::Stage>(0, 0);
  app = animoraMobile::create();
  nativeStage->addChild(app);
  EXPECT_FALSE(app->sceneGraph());
  nativeStage->setStageWidth(750);
  // With the height still 0 this resize must be ignored without giving up the listener.
  nativeStage->dispatchEventWith("resize");
  EXPECT_FALSE(app->sceneGraph());
  nativeStage->setStageHeight(1334);
  nativeStage->dispatchEventWith("resize");
  ASSERT_TRUE(app->sceneGraph());
  auto graph = app->sceneGraph();
  // The listener is gone by now: the same graph object and a single log line show that start() did
  // not run twice.
  nativeStage->dispatchEventWith("resize");
  EXPECT_EQ(app->sceneGraph(), graph);
  EXPECT_EQ(shell().logs.size(), 1u);
}

TEST_F(AnimoraMobileTest, WithoutAConfigurationTheShellIsNeverHandedTheWindow) {
  platform::AppDirs::setFolders(data / "empty-app", data / "storage", data / "cache");
  platform::Capabilities::setScreenResolution(750, 1334);
  nativeStage = std::make_shared<platform::classic::Stage>(750, 1334);
  app = animoraMobile::create();
  // Start-up runs inside addChild(), so the configuration's exception surfaces here, before a
  // scene graph has been built.
  EXPECT_THROW(nativeStage->addChild(app), std::runtime_error);
  // Gives posted or timed work a chance to run, so that the empty call list means something.
  advance(1000);
  EXPECT_TRUE(shell().calls.empty());
  EXPECT_FALSE(app->sceneGraph());
}

TEST_F(AnimoraMobileTest, APlayerRequestWakesTheStageAndTheBackButtonAnswersFinishAirActivity) {
  launch();
  send(kPlayer, R"({"scriptId":"100000000000000000001","scriptUrl":"http://h/s","token":"tk"})");
  EXPECT_TRUE(app->isAwake());
  ASSERT_EQ(screens.size(), 1u);
  ASSERT_EQ(screens[0]->starts.size(), 1u);
  // The request's token reaches the screen as a header entry, so the data is reworked on its way
  // there.
  EXPECT_EQ(screens[0]->starts[0].get("requestHeaders").get("X-TOKEN-ID").toString(), "tk");
  EXPECT_EQ(app->lastRequest(), kPlayer);
  // A null result has neither flag, which leads onBack() to its last branch and
  // "finishAirActivity".
  screens[0]->back(Value(nullptr));  // the screen's back button
  EXPECT_FALSE(app->isAwake());
  EXPECT_EQ(shell().calls, (std::vector<std::string>{"startMainActivity", "finishAirActivity"}));
}

TEST_F(AnimoraMobileTest, TheShellsFinishBacksTheScreenOutAndGetsNoAnswer) {
  launch();
  // The back stack is empty, so the one recorded call is still "startMainActivity" from the
  // launch.
  send(kFinish, nullptr);  // nothing open: nothing at all
  EXPECT_FALSE(app->isAwake());
  EXPECT_EQ(shell().calls.size(), 1u);

  send(kEditor, R"({"userId":"u"})");
  EXPECT_TRUE(app->isAwake());
  EXPECT_EQ(shell().logs.back(), "onStartAnimoraEditor end");
  // Goes round the whole loop: the back event reaches the fake screen, which pops itself and
  // completes with "isFinish", and onBack() sleeps without answering.
  send(kFinish, nullptr);
  EXPECT_FALSE(app->isAwake());
  EXPECT_EQ(shell().calls, std::vector<std::string>{"startMainActivity"});
  EXPECT_EQ(kestrova::app::BackManager::instance().length(), 0u);
}

TEST_F(AnimoraMobileTest, AnExportThatSharesAnswersShareWithTheResultsTexts) {
  launch();
  send(kExport, R"({"scriptId":"1","weiboId":"w1","token":"t1"})");
  ASSERT_EQ(screens.size(), 1u);
  // Carries both flags on purpose: sharing has to win over the silent finish.
  screens[0]->back(Value::fromJson(R"({"isShare":true,"isFinish":true,"weiboId":"w1","token":"t1","videoPath":"/v.mp4"})"));
  EXPECT_EQ(shell().calls.back(), "share w1,t1,/v.mp4");
  EXPECT_FALSE(app->isAwake());
}

TEST_F(AnimoraMobileTest, ARequestWhoseTextWasNotAnObjectAnswersFinishAndTheStageStaysAsleep) {
  launch();
  send(kPlayer, nullptr);
  // A string that merely looks like JSON is still a string, not a map, so it is refused as the
  // null was.
  shell().send(kExport, Value("[1,2]"));
  EXPECT_FALSE(app->isAwake());
  EXPECT_TRUE(screens.empty());
  EXPECT_EQ(shell().calls,
            (std::vector<std::string>{"startMainActivity", "finishAirActivity", "finishAirActivity"}));
}

TEST_F(AnimoraMobileTest, WhileAWebViewExistsTheEditorStartsASecondLaterThePlayerAtOnce) {
  launch();
  apptest::Bridge::webViewExists() = true;
  send(kEditor, R"({"userId":"u"})");
  EXPECT_FALSE(app->isAwake());
  // The timer is set for 1000 ms: still asleep at 999, awake at 1001.
  advance(999);
  EXPECT_FALSE(app->isAwake());
  advance(2);
  EXPECT_TRUE(app->isAwake());
  screens[0]->back(Value(nullptr));
  EXPECT_FALSE(app->isAwake());

  send(kPlayer, R"({"scriptId":"1"})");
  EXPECT_TRUE(app->isAwake());  // at once; the deferred start later changes nothing
  // Runs past the deferred start that the player's request left pending; starting a running graph
  // must not disturb it.
  advance(1500);
  EXPECT_TRUE(app->isAwake());
}

TEST_F(AnimoraMobileTest, ADeferredStartDoesNotWakeAStageThatWentBackToSleep) {
  launch();
  apptest::Bridge::webViewExists() = true;
  send(kEditor, R"({"userId":"u"})");
  // Completing within the second runs deactivate(), which has to cancel the timer; otherwise the
  // stage would wake at 1000 ms with no screen open.
  screens[0]->back(Value(nullptr));
  advance(1500);
  EXPECT_FALSE(app->isAwake());
}

TEST(SplashScreenTest, APictureIsFittedByTheSmallerFactorAndCentredOverItsCornerColour) {
  auto picture = platform::BitmapData::create(640, 960, false, 0xFF123456);
  kestrova::app::SplashScreen splash(picture, 1080, 1920);
  ASSERT_EQ(splash.numChildren(), 1);
  auto container = std::dynamic_pointer_cast<platform::classic::DisplayObjectContainer>(splash.getChildAt(0));
  ASSERT_TRUE(container);
  ASSERT_EQ(container->numChildren(), 2);
  auto fill = std::dynamic_pointer_cast<platform::classic::Shape>(container->getChildAt(0));
  auto bitmap = std::dynamic_pointer_cast<platform::classic::Bitmap>(container->getChildAt(1));
  ASSERT_TRUE(fill && bitmap);
  EXPECT_EQ(fill->getBounds(container.get()), platform::Rectangle(0, 0, 1080, 1920));
  // The factors are 1080 / 640 = 1.6875 and 1920 / 960 = 2. The smaller one fills the width and
  // makes the picture 1620 high, so it sits at y = (1920 - 1620) / 2 = 150.
  const double s = 1080.0 / 640;
  EXPECT_DOUBLE_EQ(bitmap->scaleX(), s);
  EXPECT_DOUBLE_EQ(bitmap->x(), 0);
  EXPECT_DOUBLE_EQ(bitmap->y(), (1920 - 960 * s) / 2);

  // At its own size the picture covers the whole screen, so no colour fill is put behind it.
  kestrova::app::SplashScreen exact(picture, 640, 960);
  auto plain = std::dynamic_pointer_cast<platform::classic::DisplayObjectContainer>(exact.getChildAt(0));
  ASSERT_EQ(plain->numChildren(), 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<platform::classic::Bitmap>(plain->getChildAt(0)));

  // A null picture, as packagedPicture() gives for a missing file, leaves the splash empty but
  // usable.
  kestrova::app::SplashScreen none(nullptr, 640, 960);
  EXPECT_EQ(none.numChildren(), 0);
}

}  // namespace
