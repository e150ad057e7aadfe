// Stepping key-frame cursors and composing frames allocate nothing once
// warm: the global operator new of this test executable counts while the
// count is switched on, over 100 frames of a key-framed tree of 200 sprites,
// and over ten runs of the sample characters' looped action in a scene.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/assets/AnimLoadHelper.h"
#include "engine/assets/AssetManager.h"
#include "engine/assets/BundleLoadHelper.h"
#include "engine/assets/StorageManager.h"
#include "engine/foundation/Properties.h"
#include "engine/foundation/Ticker.h"
#include "engine/model/ConfigInfo.h"
#include "engine/rig/MxBundle.h"
#include "engine/rig/MxScene.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Stage.h"
#include "tools/samplegen/SampleMaterials.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/MxGroup.h"
#include "engine/rig/MxImage.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/Capabilities.h"

namespace {
// Gate read by allocate(): a request adds to allocations only while this is true, so set-up,
// warm-up and the assertions themselves stay out of the count.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

// Common path of the four replaced operator new forms. The count goes up before malloc is tried,
// so a failed request counts as well. malloc(0) may return null without having failed, hence a
// size of 0 asks for 1 byte and null can only mean that memory ran out.
void* allocate(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
// allocate() reports failure by throwing, and an exception leaving a noexcept function ends the
// program, so the nothrow forms catch it and return null as their callers expect.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
// Every operator new above takes its memory from malloc, so each delete form has to give it back
// with free. The sized forms ignore the size.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using platform::Value;
using tarvine::MxBasic;
using tarvine::MxGroup;
using tarvine::MxImage;

// A looping track of four key frames of 60 full frames each (4 s in all).
Value track(int seed) {
  // The seed shifts values and easing so that neighbouring sprites differ. With seed 1 and k 2:
  // rotate (7 + 50) % 90 = 57, sx 1, sy 0.95, alpha 0.8, ox 0.01 and easing index 3,
  // "easeInBounce".
  const char* easings[] = {"linear", "easeInOut", "easeOutBack", "easeInBounce"};
  Value frames = Value::array();
  for (int k = 0; k < 4; ++k)
    frames.push(Value::map({{"rotate", (seed * 7 + k * 25) % 90},
                            {"sx", 1 + 0.1 * ((seed + k) % 3)},
                            {"sy", 1 - 0.05 * ((seed + k) % 2)},
                            {"alpha", 0.6 + 0.1 * (k % 4)},
                            {"ox", 0.01 * ((k + 1) % 2)},
                            {"duration", 60},
                            {"transition", easings[(seed + k) % 4]}}));
  return frames;
}

TEST(RigAllocationTest, AWarmKeyFramedTreeComposes100FramesWithoutAllocating) {
  platform::RunLoop::main().reset();
  platform::Capabilities::setDebugger(false);
  tarvine::ConfigInfo::resetInstance();
  tarvine::MxGlobal::initialization();

  // The root is not counted in sprites. Each of its 8 groups brings itself, 4 sub-groups and 4 * 5
  // images, which makes 8 * (1 + 4 + 20) = 200.
  auto root = MxBasic::create<MxGroup>();
  int sprites = 0;
  for (int i = 0; i < 8; ++i) {
    auto group = MxBasic::create<MxGroup>();
    group->setX(40 * i);
    group->animate(track(sprites), 0.5);
    group->animate(track(sprites), 0);  // the array form: the time is not used
    root->addChild(group);
    ++sprites;
    for (int j = 0; j < 4; ++j) {
      auto sub = MxBasic::create<MxGroup>();
      sub->setY(30 * j);
      sub->setWidth(60);
      sub->setHeight(40);
      sub->setOriginalWidth(60);
      sub->setOriginalHeight(40);
      sub->animate(track(sprites), 0);
      group->addChild(sub);
      ++sprites;
      for (int k = 0; k < 5; ++k) {
        auto image = MxBasic::create<MxImage>();
        image->setX(12 * k);
        image->setZ(k);
        image->animate(track(sprites), 0);
        sub->addChild(image);
        ++sprites;
      }
      sub->zSort();
    }
  }
  ASSERT_EQ(sprites, 200);

  const double dt = 1.0 / 60;
  // One whole frame with its phases in the order preUpdate, update, postUpdate, draw. Warm-up and
  // measurement share it, so both run the same code paths.
  auto frame = [&] {
    root->preUpdate(dt);
    root->update(dt);
    root->postUpdate(dt);
    root->draw(dt);
  };
  // A key frame lasts 60 frames, so 70 frames take each cursor into its second one. The measured
  // frames 71 to 170 then cross the next change at frame 120, which puts a key-frame step inside
  // the count and not just interpolation.
  for (int i = 0; i < 70; ++i) frame();  // warm: past a key frame, tables and lists at their size

  // The counter is cleared before the gate opens, and the gate closes before the EXPECT lines,
  // since the test framework may allocate for its own use.
  allocations = 0;
  counting = true;
  for (int i = 0; i < 100; ++i) frame();
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  // Without this check a tree whose animation had stopped would also report 0 allocations and
  // pass.
  EXPECT_TRUE(root->isPlaying());  // the cursors were running all along
}


// The sample materials read from the sample tree (file URLs) into an asset store.
std::shared_ptr<tarvine::AssetManager> loadSamples() {
  namespace sg = samplegen;
  // Loads two characters and then the looped action, one after another, and returns null if any of
  // them has not reported completion by the end. The caller must have put the run loop on its
  // manual clock, because wait() moves time forward by hand.
  platform::NativeApplication::nativeApplication()->reset();
  tarvine::StorageManager::instance().setEnabled(false);
  auto config = tarvine::ConfigInfo::instance();
  config->loadMaterialUrl = "file://" + sg::materialRoot();
  config->imagePixel = sg::IMAGE_PIXEL;
  tarvine::MxGlobal::initialization();
  tarvine::Ticker::init();
  auto assets = std::make_shared<tarvine::AssetManager>();
  int pending = 0;
  // Only a report of exactly 1 counts as finished; other values leave the load pending.
  auto done = [&pending](double r) {
    if (r == 1) --pending;
  };
  // Pumps the run loop until nothing is pending, for at most 3000 / 10 = 300 rounds. Each round
  // advances the clock by 10 and then lets the loop run with the same stop condition, so a load
  // that never completes ends in a null result and not in a hang.
  auto wait = [&] {
    for (int i = 0; i < 3000 && pending > 0; i += 10) {
      platform::RunLoop::main().advance(10);
      platform::RunLoop::main().runUntil([&] { return pending == 0; }, 2);
    }
  };
  for (const char* id : {sg::CHARACTER_IDS[0], sg::CHARACTER_IDS[1]}) {
    ++pending;
    tarvine::BundleLoadHelper(assets).load(id, done);
    wait();
  }
  ++pending;
  tarvine::AnimLoadHelper(assets).load(sg::LOOPED_ACTION_ID, done);
  wait();
  return pending == 0 ? assets : nullptr;
}

TEST(RigAllocationTest, WarmCharactersPlayingTheirLoopedActionAllocateNothingPerFrame) {
  namespace sg = samplegen;
  platform::RunLoop::main().reset();
  platform::RunLoop::main().useManualClock(0);
  platform::Capabilities::setDebugger(false);
  tarvine::Properties::setValue("logger.level", Value("Warn"));
  tarvine::ConfigInfo::resetInstance();
  tarvine::MxCamera::resetInstance();
  // Stage and scene graph are held in locals for the length of the test, and the graph is made
  // current before anything is loaded or added to a scene.
  auto nativeStage = std::make_shared<platform::classic::Stage>(750, 1334);
  auto sceneGraph = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, 0, 750, 1334));
  sceneGraph->makeCurrent();
  auto assets = loadSamples();
  ASSERT_TRUE(assets);

  auto scene = tarvine::MxScene::defaultScene(assets);
  std::vector<std::shared_ptr<tarvine::MxBundle>> characters;
  for (int i = 0; i < 4; ++i) {
    // Four characters from two ids: i % 2 uses each id twice, and facing(i * 90) turns them to 0,
    // 90, 180 and 270, so the frames cover several directions.
    auto b = scene->addBundle(Value(sg::CHARACTER_IDS[i % 2]), 0.1 * i, 0.5, 0.1 * i, 1);
    ASSERT_TRUE(b);
    b->facing(i * 90);
    // Looped, queued for the player (it reports after its first run and loops on).
    b->play(tarvine::Text(sg::LOOPED_ACTION_ID), 5, Value(nullptr), tarvine::Text("animComplete"), Value(nullptr), 1);
    characters.push_back(b);
  }
  tarvine::MxCamera::instance()->setZ(50);
  const double dt = 1.0 / 60;
  auto frame = [&] {
    scene->preUpdate(dt);
    scene->update(dt);
    scene->postUpdate(dt);
    scene->draw(dt);
  };
  // At 30 frames a run, 200 frames are six full runs and 20 frames of the seventh. The measured
  // 300 frames therefore start in mid-run and pass the loop point ten times.
  for (int i = 0; i < 200; ++i) frame();  // warm: a few runs, pools and lists at their size

  allocations = 0;
  counting = true;
  for (int i = 0; i < 300; ++i) frame();  // ten more runs of 30 key frames
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  // Proves that the count covered real playback: each character still has exactly one timeline, so
  // the action neither ended nor piled up, and its wait queue still holds an entry.
  for (const auto& b : characters) {
    EXPECT_EQ(b->actions().timelineQueue().size(), 1u);  // still looping
    EXPECT_FALSE(b->actions().waitQueue().empty());
  }
  // The scene goes before the asset store it was created with, and the run loop is reset last.
  scene->destroy(false);
  assets->dispose();
  platform::RunLoop::main().reset();
}

}  // namespace
