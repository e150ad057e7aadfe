#pragma once
// Shared set-up of the player tests: the screenplay fixture (manual clock,
// loopback stand-in with the sample materials and film, configuration), a
// player sized 854 x 480 on the scene graph's stage, a trace of the events
// it sends, and helpers that build a film from statements without the
// network.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/EventType.h"
#include "engine/player/Movie.h"
#include "engine/player/PlayScript.h"
#include "engine/player/PlayScriptWriter.h"
#include "engine/player/Player.h"
#include "engine/player/StepItemInfo.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "engine/player/tests/ScreenplayTestSupport.h"

namespace player_test {

// What the player sent, in order: "type" or "notify:<notify type>[:index]".
struct EventTrace {
  std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();

  platform::Listener listener() const {
    auto out = lines;
    return platform::makeListener([out](platform::Event& e) {
      std::string line = e.type();
      if (e.type() == tarvine::EventType::TYPE_NOTIFY) {
        line += ":" + e.data().get("type").toString();
        platform::Value index = e.data().get("index");
        if (!index.isNullish()) line += ":" + index.toString();
      }
      out->push_back(line);
    });
  }
  // The lines without the per-frame "notify:play.running".
  std::vector<std::string> withoutRunning() const {
    std::vector<std::string> out;
    for (const auto& l : *lines)
      if (l != "notify:play.running") out.push_back(l);
    return out;
  }
  size_t count(const std::string& line) const { return static_cast<size_t>(std::count(lines->begin(), lines->end(), line)); }
};

class PlayerFixture : public screenplay_test::ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    tarvine::MxCamera::resetInstance();
    tarvine::ConfigInfo::instance()->focal = 10;
    tarvine::MxGlobal::initialization();
    player = std::make_shared<tarvine::Player>();
    player->setWidth(854);
    player->setHeight(480);
    sceneGraph->stage()->addChild(player);
    for (const char* type : {tarvine::Player::EVENT_TYPE_LOAD_BEGIN, tarvine::Player::EVENT_TYPE_LOAD_COMPLETE,
                             tarvine::Player::EVENT_TYPE_LOAD_ERROR, tarvine::EventType::TYPE_NOTIFY,
                             tarvine::EventType::TYPE_RUNTIME_REGISTER, tarvine::EventType::TYPE_ANIM_COMPLETE})
      player->addEventListener(type, trace.listener());
  }
  void TearDown() override {
    if (player) {
      player->dispose();
      if (player->parent()) player->parent()->removeChild(player.get());
    }
    player.reset();
    tarvine::MxCamera::resetInstance();
    ServiceFixture::TearDown();
  }

  std::string sampleUrl() const { return url("/material/" + samplegen::filmPath(samplegen::FILM_ID)); }

  // Loads the sample film and waits for "load.complete".
  bool loadSample() {
    player->loadRemote(std::string(samplegen::FILM_ID), sampleUrl(), tokenHeader());
    return advanceUntil([&] { return trace.count(tarvine::Player::EVENT_TYPE_LOAD_COMPLETE) > 0 ||
                                      trace.count(tarvine::Player::EVENT_TYPE_LOAD_ERROR) > 0; },
                        10000);
  }

  // Frames of the manual clock (the stage's frame rate) for ms of time.
  static void frames(int ms) {
    for (int i = 0; i < ms; i += 10) platform::RunLoop::main().advance(10);
  }

  // Builds a film root and reads the statements of text into the player, as
  // a loaded film would be (without the network and without "load.complete").
  void buildFilm(const std::string& text) {
    player->initMovie();
    auto script = std::make_shared<tarvine::PlayScript>(text);
    ASSERT_EQ(script->parseError(), "");
    player->eval(script);
    frames(50);  // the film root reaches the stage
  }

  // A step statement: scene S1 (no members), camera at the origin.
  static tarvine::PlayScriptItemRef step(double delay) {
    auto record = std::make_shared<tarvine::StepItemInfo>();
    record->status = tarvine::StepItemInfo::STATUS_NORMAL;
    record->camera->alias = "Camera";
    auto scene = std::make_shared<tarvine::StepSceneInfo>();
    scene->alias = "S1";
    scene->color = 0x87CEEB;
    record->scenes.push_back(scene);
    auto item = std::make_shared<tarvine::PlayScriptItem>();
    item->variable = tarvine::PlayScriptItem::VARIABLE_STEP;
    item->delay = delay;
    item->setArg(platform::Value::array({platform::Value(record)}));
    return item;
  }
  static tarvine::PlayScriptItemRef call(const char* object, const char* fun, platform::Value args,
                                         double delay = 0, const char* variable = nullptr) {
    auto item = std::make_shared<tarvine::PlayScriptItem>();
    if (object) item->object = object;
    if (variable) item->variable = variable;
    item->fun = fun;
    item->setArg(args);
    item->delay = delay;
    return item;
  }
  static std::string film(const tarvine::PlayScriptItemList& items, const std::string& section = "") {
    return tarvine::PlayScriptWriter::write(items, section);
  }
  // Lines of the log that carry the evaluation error id.
  size_t loggedEvalErrors() const {
    size_t n = 0;
    for (const auto& l : traced)
      if (l.find("9000") != std::string::npos) ++n;
    return n;
  }

  std::shared_ptr<tarvine::Player> player;
  EventTrace trace;
};

}  // namespace player_test
