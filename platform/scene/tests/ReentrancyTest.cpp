// The stage's "enterFrame" receivers and after-frame hooks changed while a
// frame walks them.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/core/tests/ReentrancyCases.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/Stage.h"

namespace {

using reentrancy_test::Owner;

// Objects on the stage listening to "enterFrame"; unlisting takes one off
// the stage, relisting puts it back.
class EnterFrameList : public reentrancy_test::WalkedList {
 public:
  // The call is wrapped in a listener bound to the owner, so the case where the owner goes away in
  // the middle of a walk can be run on this list. The event is dropped, because the shared cases
  // pass calls without arguments.
  void list(const std::string& name, const std::shared_ptr<Owner>& owner,
            std::function<void()> call) override {
    auto sprite = std::make_shared<platform::Sprite>();
    sprite->addEventListener(
        platform::scene_event::ENTER_FRAME,
        platform::Listener::bound(owner, [call = std::move(call)](platform::Event&) { call(); }));
    // Holding the sprite here keeps it alive after unlist, so relist puts back the same object
    // with its listener still attached.
    sprites_[name] = sprite;
    relist(name);
  }
  void relist(const std::string& name) override { stage_->addChild(sprites_.at(name)); }
  void unlist(const std::string& name) override { stage_->removeChild(sprites_.at(name).get()); }
  // One hand-driven frame is one walk, so the run loop's clock plays no part.
  void walk() override { stage_->advanceTime(0.016); }

 private:
  std::shared_ptr<platform::Stage> stage_ = std::make_shared<platform::Stage>(100, 100);
  std::map<std::string, std::shared_ptr<platform::Sprite>> sprites_;
};

// After-frame hooks are plain functions: they have no owner to end.
class AfterFrameHookList : public reentrancy_test::WalkedList {
 public:
  void list(const std::string& name, const std::shared_ptr<Owner>&, std::function<void()> call) override {
    hooks_[name] = std::move(call);
    relist(name);
  }
  // Registering again stores the new id over the old one, so unlist removes the latest
  // registration. The function itself stays in hooks_ for the next relist.
  void relist(const std::string& name) override { ids_[name] = stage_->addAfterFrameHook(hooks_.at(name)); }
  void unlist(const std::string& name) override { stage_->removeAfterFrameHook(ids_.at(name)); }
  void walk() override { stage_->advanceTime(0.016); }

 private:
  std::shared_ptr<platform::Stage> stage_ = std::make_shared<platform::Stage>(100, 100);
  std::map<std::string, std::function<void()>> hooks_;
  std::map<std::string, uint64_t> ids_;
};

class ReentrancyTest : public platform::test::TestWorld {
 protected:
  template <class List>
  void checkAll(bool owned) {
    for (const auto& row : reentrancy_test::oldestFirstCases()) {
      // A row that ends the owner means nothing for hooks, which ignore the owner handed to list.
      if (!owned && row.change == reentrancy_test::Change::OwnerGone) continue;
      // The world is reset before the list is built, so its stage starts in a fresh world and
      // nothing carries over from the previous row.
      resetWorld();
      List list;
      reentrancy_test::check(list, row);
    }
  }
};

TEST_F(ReentrancyTest, EnterFrameReceiversFollowTheWalkRule) {
  checkAll<EnterFrameList>(true);
}

TEST_F(ReentrancyTest, AfterFrameHooksFollowTheWalkRule) {
  checkAll<AfterFrameHookList>(false);
}

}  // namespace
