#pragma once
// Fixture of the voice-recording tests: the export stage of the shell's tests
// (application folders, the real transcoder behind the native bridge) with
// the real recorder context behind the bridge, the microphone a 1200 Hz tone
// read at the manual clock's pace, and an editor on a running scene graph
// with the sample film loaded from the loopback stand-in (steps of 3, 4, 2,
// 4, 3 and 4 s; a 660 Hz voice-over in its first second; 440 Hz music).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/editing/RecordAudio.h"
#include "app/shell/AudioHelper.h"
#include "app/shell/tests/ExportStage.h"
#include "bridge/stage/RecorderExtension.h"
#include "engine/assets/AssetManager.h"
#include "engine/assets/NetworkManager.h"
#include "engine/assets/ResUtils.h"
#include "engine/assets/StorageManager.h"
#include "engine/editor/Editor.h"
#include "engine/player/Snapshot.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "platform/native/MicrophoneSettings.h"
#include "platform/runtime/HttpClient.h"
#include "platform/runtime/Mp3Stream.h"
#include "platform/runtime/SharedObject.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Stage.h"
#include "tools/samplegen/SampleMaterials.h"
#include "tools/server/FilmService.h"
#include "tools/server/LoopbackServer.h"
#include "platform/runtime/tests/AdvanceUntil.h"

namespace voicetest {

namespace sg = samplegen;
constexpr double kMicrophoneHz = 1200;
constexpr double kVoiceOverHz = 660;
constexpr const char* kToken = "token-voice";

class VoiceStage : public apptest::ExportStage {
 protected:
  void SetUp() override {
    ExportStage::SetUp();
    platform::SharedObject::setStorageDirectory((data / "store").string());
    tarvine::StorageManager::instance().setEnabled(true);
    server.serveDirectory("/material", sg::materialRoot());
    service = std::make_unique<tools::FilmService>(server);
    service->setToken(kToken);
    server.start();
    installRecorder();
    platform::native::MicrophoneSettings::setSource("tone:1200");
    auto nativeStage = std::make_shared<platform::classic::Stage>(750, 1334);
    sceneGraph = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, 0, 750, 1334));
    sceneGraph->makeCurrent();
    sceneGraph->start();
    auto config = tarvine::ConfigInfo::instance();
    config->loadMaterialUrl = server.baseUrl() + "/material";
    config->imagePixel = sg::IMAGE_PIXEL;
    config->focal = 10;
    config->currentUser = "voice-tests";
    tarvine::Snapshot::clear();
    tarvine::MxCamera::resetInstance();
    tarvine::MxGlobal::initialization();
    editor = std::make_shared<tarvine::Editor>();
    editor->initialize();
    editor->setWidth(854);
    editor->setHeight(480);
    sceneGraph->stage()->addChild(editor);
    helper = std::make_shared<kestrova::app::AudioHelper>();
    kestrova::app::RecordAudio::instance()->setAudioHelper(helper);
    owner = std::make_shared<int>(0);
  }

  void TearDown() override {
    kestrova::app::RecordAudio::instance()->clear();
    if (editor) {
      editor->dispose();
      editor->removeFromParent();
    }
    editor.reset();
    tarvine::MxCamera::resetInstance();
    tarvine::Snapshot::clear();
    tarvine::NetworkManager::instance().cancel();
    server.stop();
    sceneGraph.reset();
    tarvine::StorageManager::instance().setEnabled(false);
    ExportStage::TearDown();
  }

  // The bridge of the export stage, with the real recorder context.
  static void installRecorder() {
    kestrova::app::NativeBridge::Wrappers w;
    w.interactive = []() -> std::shared_ptr<kestrova::app::IInteractive> { return apptest::Bridge::interactive(); };
    w.pauseWebViewTimers = [] { return false; };
    w.resumeWebViewTimers = [] { return false; };
    w.transcoder = []() -> std::shared_ptr<kestrova::app::ITranscoder> { return transcoder(); };
    w.recorder = []() -> std::shared_ptr<kestrova::app::IRecorder> {
      return kestrova::ane::RecorderExtension::instance();
    };
    kestrova::app::NativeBridge::install(w);
  }

  // Moves the clock in 10 ms steps, serving the stand-in's replies, until pred holds.
  static bool advanceUntil(const std::function<bool()>& pred, int maxMs = 30000) {
    return platform::test::advanceUntil(pred, maxMs);
  }

  void loadSample() {
    editor->loadRemote(tarvine::Text(sg::FILM_ID),
                       tarvine::Text(server.baseUrl() + "/material/" + sg::filmPath(sg::FILM_ID)),
                       platform::Value::map({{"X-TOKEN-ID", platform::Value(kToken)}}));
    ASSERT_TRUE(advanceUntil([&] { return editor->movie() != nullptr; }));
    for (int i = 0; i < 20; ++i) advance(10);
    editor->gotoAndStop(0);
    advance(50);
  }

  // A dub of its own for the editor's film: a tone of that length, committed.
  void giveDub(const std::string& id, double seconds, double hz) {
    const std::string mp3 = makeMp3(id + ".mp3", seconds, hz);
    auto bytes = helper->readMp3(mp3);
    ASSERT_TRUE(bytes);
    editor->assetsManager()->addSoundByteArray(tarvine::ResUtils::getDubFullName(id), bytes);
    editor->updateDub(id);
    editor->updateAudio(id);
  }

  // The pending dub's sound, decoded to mono samples at 44,100 per second.
  std::vector<int16_t> pendingDub() const {
    std::vector<int16_t> mono;
    if (!editor->isDubChanging()) return mono;
    auto bytes = editor->assetsManager()->getSoundByteArray(tarvine::ResUtils::getDubFullName(*editor->tempDub()));
    if (!bytes) return mono;
    auto copy = std::make_shared<std::vector<uint8_t>>(bytes->data(), bytes->data() + bytes->length());
    platform::Mp3Stream stream(copy);
    if (!stream.ok()) return mono;
    std::vector<int16_t> block(8192);
    const int channels = stream.channels();
    for (size_t n; (n = stream.read(block.data(), 4096)) > 0;)
      for (size_t i = 0; i < n; ++i) mono.push_back(block[i * channels]);
    return mono;
  }

  // The amplitude of one frequency (Goertzel) over [from, to) seconds of the samples.
  static double level(const std::vector<int16_t>& samples, double hz, double from, double to) {
    const size_t a = std::min(samples.size(), static_cast<size_t>(from * 44100));
    const size_t b = std::min(samples.size(), static_cast<size_t>(to * 44100));
    if (b <= a) return 0;
    const double w = 2 * std::numbers::pi * hz / 44100, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = a; i < b; ++i) {
      const double s = samples[i] / 32768.0 + c * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    return 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / static_cast<double>(b - a);
  }

  tools::LoopbackServer server;
  std::unique_ptr<tools::FilmService> service;
  std::shared_ptr<platform::SceneGraph> sceneGraph;
  std::shared_ptr<tarvine::Editor> editor;
  std::shared_ptr<kestrova::app::AudioHelper> helper;
  std::shared_ptr<int> owner;
};

}  // namespace voicetest
