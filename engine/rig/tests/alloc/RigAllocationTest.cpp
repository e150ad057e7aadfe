// Stepping key-frame cursors and composing frames allocate nothing once
// warm: the global operator new of this test executable counts while the
// count is switched on, over 100 frames of a key-framed tree of 200 sprites.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/model/ConfigInfo.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/MxGroup.h"
#include "engine/rig/MxImage.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/Capabilities.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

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
  auto frame = [&] {
    root->preUpdate(dt);
    root->update(dt);
    root->postUpdate(dt);
    root->draw(dt);
  };
  for (int i = 0; i < 70; ++i) frame();  // warm: past a key frame, tables and lists at their size

  allocations = 0;
  counting = true;
  for (int i = 0; i < 100; ++i) frame();
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_TRUE(root->isPlaying());  // the cursors were running all along
}

}  // namespace
