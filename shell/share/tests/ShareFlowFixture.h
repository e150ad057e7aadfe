/*
 * Runs real ANEUtil flows against a loopback server and records what they do. SetUp clears
 * process-wide state, starts the server and publishes its addresses as the shared service settings
 * before a flow can begin. A test registers a film with the share service, calls start(), and then
 * drives the main run loop with runUntil() or settle(). Results are read from the service's calls
 * and uploads, the screen's subviews, the traces and the endings.
 */
#pragma once
// A share flow's world: the phone UI with a screen of its own as the
// window's root, the stand-in's share API and upload service on loopback,
// service settings pointing at them, an export folder holding an MP4, and
// the trace lines of the test.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ProcessWide.h"
#include "platform/native/CookieStore.h"
#include "platform/runtime/HttpClient.h"
#include "platform/native/ViewController.h"
#include "platform/sdk/ServiceSettings.h"
#include "platform/sdk/ShareSDK.h"
#include "shell/app/HttpExchange.h"
#include "shell/app/WRTRequestManager.h"
#include "shell/app/tests/ShellScreenFixture.h"
#include "shell/share/ANEUtil.h"
#include "tools/server/LoopbackServer.h"
#include "tools/server/ShareService.h"

class ShareFlowFixture : public ShellScreenFixture {
 protected:
  static constexpr const char* kToken = "login-token-7f3a";
  static constexpr const char* kFilm = "880001";

  void SetUp() override {
    // Shared state outlives a test, so it is cleared before the base fixture builds on it, and
    // again at the end of TearDown.
    platform::ProcessWide::resetAll();
    ShellScreenFixture::SetUp();
    platform::native::CookieStore::resetShared();
    kestrova::shell::HttpExchange::resetLimits();
    kestrova::shell::WRTRequestManager::resetDefaultManager();
    // The sink captures this fixture, so TearDown has to put the previous sink back before the
    // fixture is destroyed.
    previousSink = platform::setTraceSink([this](const std::string& line) { traces.push_back(line); });
    share.setToken(kToken);
    server.start();
    platform::sdk::ServiceSettings settings;
    settings.communityBaseUrl = share.siteBaseUrl();
    settings.uploadUrl = share.uploadUrl();
    settings.shareAppKey = "5ae8a89e5e2605363001b681";
    platform::sdk::ServiceSettings::setShared(settings);
    exportDir = root / "cache" / "videotmp";
    std::filesystem::create_directories(exportDir);
    kestrova::shell::ANEUtil::setExportFolder(exportDir);
    video = exportDir / "__qoroutputvideo.mp4";
    videoBytes = makeBytes(600 * 1024);
    std::ofstream(video, std::ios::binary) << videoBytes;
    screen = std::make_shared<platform::native::ViewController>();
    window->setRootViewController(screen);
  }
  void TearDown() override {
    server.stop();
    platform::setTraceSink(previousSink);
    ShellScreenFixture::TearDown();
    platform::ProcessWide::resetAll();
  }

  // Gives the same bytes on each run, so an upload can be compared in full. The sequence starts 7,
  // 138, 13 (2 * 131 + 7 = 269, less 256) and repeats after 256 bytes.
  static std::string makeBytes(size_t n) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 131 + 7) & 0xff);
    return bytes;
  }

  std::shared_ptr<kestrova::shell::ANEUtil> start(const std::string& film = kFilm,
                                                  const std::string& token = kToken) {
    return start(film, token, video.string(), screen);
  }
  std::shared_ptr<kestrova::shell::ANEUtil> start(const std::string& film, const std::string& token,
                                                  const std::string& path,
                                                  const platform::native::ViewControllerRef& on) {
    return kestrova::shell::ANEUtil::share(
        film, token, path, on,
        platform::callable_fn(endingsOwner, [this](const kestrova::shell::ANEUtil& flow) {
          // ending() is dereferenced unchecked: the flow must have set it before it calls this
          // handler.
          endings.push_back(*flow.ending());
        }));
  }

  bool runUntil(const std::function<bool()>& condition) {
    return platform::RunLoop::main().runUntil(condition);
  }
  // Lets the flow run until it ended or waits for an answer, then lets
  // the bar fade out.
  void settle(const std::shared_ptr<kestrova::shell::ANEUtil>& flow) {
    using State = kestrova::shell::ANEUtil::State;
    // A failed ASSERT here leaves settle() only; the calling test goes on, so tests check the
    // state again themselves.
    ASSERT_TRUE(runUntil([&] {
      return flow->state() == State::Ended || flow->state() == State::WaitingForRetryAnswer;
    }));
    // 1100 ms outlasts the bar's one-second fade.
    advance(1100);
    // A sheet waits for its thumbnail.
    ASSERT_TRUE(runUntil([] { return platform::HttpClient::instance().activeCount() == 0; }));
    advance(0);
  }

  // Lists the calls of the whole test as "act:code", for example "videoReady:9"; a test with
  // several flows has to cut off the earlier ones.
  std::vector<std::string> acts() const {
    std::vector<std::string> out;
    for (const auto& call : share.calls()) out.push_back(call.act + ":" + call.code);
    return out;
  }
  // Looks at the direct subviews of this fixture's screen, so a bar on another controller is not
  // found.
  bool barOnScreen() const {
    for (const auto& v : screen->view()->subviews())
      if (std::dynamic_pointer_cast<kestrova::shell::KSVQiniuProgressView>(v)) return true;
    return false;
  }
  bool visible(const std::string& text) const { return driver->findByText(text) != nullptr; }

  // Declared before share, which is built on it and must be destroyed first.
  tools::LoopbackServer server;
  tools::ShareService share{server};
  std::filesystem::path exportDir;
  std::filesystem::path video;
  std::string videoBytes;
  std::shared_ptr<platform::native::ViewController> screen;
  std::vector<std::string> traces;
  // What the flows' end handlers heard, in order.
  std::vector<kestrova::shell::ANEUtil::Ending> endings;
  std::shared_ptr<int> endingsOwner = std::make_shared<int>(0);
  platform::TraceSink previousSink;
};
