#pragma once
// Fixture of the player and export screen tests: the main class started on
// a phone of a given size with the real screens, the sample materials served
// by the loopback stand-in with the configuration pointed at it, a native
// comment view that records its rectangle, and a recorder for exports that
// advances the film on its own clock the way the application's exporter does.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "AppStage.h"
#include "app/shell/ExportAction.h"
#include "app/shell/ExportScreen.h"
#include "app/shell/Main.h"
#include "app/shell/PlayerScreen.h"
#include "app/shell/TopScreens.h"
#include "app/shell/animoraMobile.h"
#include "engine/assets/NetworkManager.h"
#include "engine/foundation/Properties.h"
#include "engine/layout/DimenManager.h"
#include "engine/model/ConfigInfo.h"
#include "engine/player/Player.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "engine/widgets/Loading.h"
#include "platform/runtime/HttpClient.h"
#include "platform/scene/classic/Stage.h"
#include "tools/samplegen/SampleMaterials.h"
#include "tools/server/LoopbackServer.h"
#include "platform/runtime/tests/AdvanceUntil.h"

namespace apptest {

// The native comment page: its rectangle while shown.
class FakeComment : public kestrova::app::ICommentView {
 public:
  void dispose() override { disposed = true; }
  std::string url;
  double x = 0, y = 0, width = 0, height = 0;
  bool disposed = false;
};

// Records a film: every tick advances it by 1/24 s; the film's end (its play
// stop) completes with the path given; stopRecord completes with "".
class TickRecorder : public tarvine::IVideoHelper, public std::enable_shared_from_this<TickRecorder> {
 public:
  bool isRecording() const override { return recording; }
  void startRecord(std::shared_ptr<tarvine::Player> p, ProgressHandler progress, CompleteHandler complete) override {
    player = p;
    onProgress = std::move(progress);
    onComplete = std::move(complete);
    recording = true;
    p->addPlayStopListener(tarvine::Callback(platform::callable_mp(this, &TickRecorder::onPlayStop)));
  }
  void exportRecord() override { finish(videoPath); }
  void stopRecord() override {
    ++stops;
    if (recording) finish("");
  }
  void clear() override {}

  void tick() {
    auto p = player.lock();
    if (!recording || !p) return;
    p->renderManual(1.0 / 24);
    if (recording && onProgress) onProgress(100 * p->currentTime() / p->totalTime());
  }
  void onPlayStop(const platform::ValueList&) {
    if (recording) exportRecord();
  }
  void finish(const std::string& path) {
    recording = false;
    if (auto p = player.lock())
      p->removePlayStopListener(tarvine::Callback(platform::callable_mp(this, &TickRecorder::onPlayStop)));
    // The completion arrives on the next turn, as the exporter's does.
    auto done = onComplete;
    platform::RunLoop::main().post([done, path] {
      if (done) done(path);
    });
  }

  std::weak_ptr<tarvine::Player> player;
  ProgressHandler onProgress;
  CompleteHandler onComplete;
  bool recording = false;
  int stops = 0;
  std::string videoPath = "/videos/__qoroutputvideo.mp4";
};

// The two screen profiles the pictures are checked at.
struct Profile {
  int w, h;
  double dpi;
  const char* name;
};
inline const Profile kProfiles[] = {{750, 1334, 326, "phone"}, {1242, 2208, 401, "plus"}};
inline void PrintTo(const Profile& p, std::ostream* os) { *os << p.name; }

class FilmScreens : public AppStage {
 protected:
  static constexpr const char* kPlayer = "callStartAnimoraPlayerActivity";
  static constexpr const char* kExport = "callStartAnimoraExportActivity";
  static constexpr const char* kFinish = "callFinishAirActivity";
  static constexpr const char* kToken = "tok-9b1e";

  void SetUp() override {
    AppStage::SetUp();
    using kestrova::app::TopScreens;
    TopScreens::provide(TopScreens::Kind::Player, [] { return std::make_shared<kestrova::app::PlayerScreen>(); });
    TopScreens::provide(TopScreens::Kind::Export, [] { return std::make_shared<kestrova::app::ExportScreen>(); });
    comments = std::make_shared<std::vector<std::shared_ptr<FakeComment>>>();
    installBridge();
    recorder = std::make_shared<TickRecorder>();
    auto held = recorder;
    kestrova::app::ExportAction::setRecorder([held] { return held; });
    server.serveDirectory("/material", samplegen::materialRoot());
    server.start();
    tarvine::MxCamera::resetInstance();
  }

  void TearDown() override {
    using kestrova::app::TopScreens;
    kestrova::app::ExportAction::setRecorder(nullptr);
    tarvine::Loading::cancel();
    if (app) {
      if (auto root = app->root()) {
        for (const auto& screen : {root->playerScreen(), root->editorScreen(), root->templateScreen()})
          if (screen) screen->dispose();
        for (int i = root->numChildren() - 1; i >= 0; --i) root->getChildAt(i)->dispose();
      }
      if (app->parent()) nativeStage->removeChild(app.get());
    }
    app.reset();
    nativeStage.reset();
    tarvine::NetworkManager::instance().cancel();
    server.stop();
    TopScreens::provide(TopScreens::Kind::Player, nullptr);
    TopScreens::provide(TopScreens::Kind::Export, nullptr);
    tarvine::MxCamera::resetInstance();
    AppStage::TearDown();
  }

  // The bridge of AppStage with a comment view that records what it shows.
  void installBridge() {
    kestrova::app::NativeBridge::Wrappers w;
    w.interactive = []() -> std::shared_ptr<kestrova::app::IInteractive> { return Bridge::interactive(); };
    w.pauseWebViewTimers = [] { return false; };
    w.resumeWebViewTimers = [] { return false; };
    static std::weak_ptr<std::vector<std::shared_ptr<FakeComment>>> shown;
    shown = comments;
    w.createCommentView = [](const std::string& url, double x, double y, double width,
                             double height) -> std::shared_ptr<kestrova::app::ICommentView> {
      auto c = std::make_shared<FakeComment>();
      c->url = url;
      c->x = x;
      c->y = y;
      c->width = width;
      c->height = height;
      if (auto list = shown.lock()) list->push_back(c);
      return c;
    };
    kestrova::app::NativeBridge::install(w);
  }

  // Starts the main class on a phone of that size, its UI loaded and the
  // configuration pointed at the stand-in.
  void launch(int w = 750, int h = 1334, double dpi = 326) {
    platform::Capabilities::setScreenResolution(w, h);
    platform::Capabilities::setScreenDPI(dpi);
    nativeStage = std::make_shared<platform::classic::Stage>(w, h);
    app = kestrova::app::animoraMobile::create();
    nativeStage->addChild(app);
    for (int i = 0; i < 400 && !app->isUILoaded(); ++i) {
      platform::RunLoop::main().pump(5);
      advance(5);
    }
    ASSERT_TRUE(app->isUILoaded());
    tarvine::Properties::setValue("logger.level", platform::Value("Warn"));
    auto config = tarvine::ConfigInfo::instance();
    config->loadMaterialUrl = server.baseUrl() + "/material";
    config->imagePixel = samplegen::IMAGE_PIXEL;
    tarvine::MxGlobal::initialization();
  }

  std::string filmUrl() const { return server.baseUrl() + "/material/" + samplegen::filmPath(samplegen::FILM_ID); }

  platform::Value request(const std::string& url, bool token = true) const {
    platform::Value data = platform::Value::map();
    data.set("scriptId", platform::Value(samplegen::FILM_ID));
    data.set("scriptUrl", platform::Value(url));
    data.set("commentUrl", platform::Value("http://comments.example/1"));
    data.set("weiboId", platform::Value("w-77"));
    if (token) data.set("token", platform::Value(kToken));
    return data;
  }

  // Moves the manual clock in 10 ms steps, serving I/O in between, until
  // pred holds; time spent waiting for the network does not count.
  static bool advanceUntil(const std::function<bool()>& pred, int maxMs = 5000) {
    return platform::test::advanceUntil(pred, maxMs);
  }

  std::shared_ptr<kestrova::app::PlayerScreen> playerScreen() const {
    return std::dynamic_pointer_cast<kestrova::app::PlayerScreen>(app->root()->playerScreen());
  }
  template <class T>
  std::shared_ptr<T> view(const tarvine::UITemplateRef& layout, const char* alias) const {
    return layout ? std::dynamic_pointer_cast<T>(layout->findViewByAlias(alias)) : nullptr;
  }
  std::shared_ptr<tarvine::Player> filmOf(const tarvine::UITemplateRef& layout) const {
    return view<tarvine::Player>(layout, "player");
  }
  // The export screen shown on top, or null.
  std::shared_ptr<kestrova::app::ExportScreen> exportScreen() const {
    auto root = app->root();
    for (int i = root->numChildren() - 1; i >= 0; --i)
      if (auto s = std::dynamic_pointer_cast<kestrova::app::ExportScreen>(root->getChildAt(i)))
        return s;
    return nullptr;
  }

  // Sends a player request and waits until the film plays.
  void openPlayer(bool token = true) {
    shell().send(kPlayer, request(filmUrl(), token));
    ASSERT_TRUE(advanceUntil([&] {
      auto s = playerScreen();
      auto film = s ? filmOf(s->uiTemplate()) : nullptr;
      return film && film->movie() && film->isPlaying();
    }, 20000));
  }

  tools::LoopbackServer server;
  std::shared_ptr<platform::classic::Stage> nativeStage;
  std::shared_ptr<kestrova::app::animoraMobile> app;
  std::shared_ptr<std::vector<std::shared_ptr<FakeComment>>> comments;
  std::shared_ptr<TickRecorder> recorder;
};

}  // namespace apptest
