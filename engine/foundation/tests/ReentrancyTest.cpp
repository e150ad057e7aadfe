// Callback lists and the ticker's entries changed while they are walked.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/foundation/Listeners.h"
#include "engine/foundation/Ticker.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/ReentrancyCases.h"
#include "platform/core/tests/TestWorld.h"

namespace {

using reentrancy_test::Owner;
using tarvine::Callback;

// Ties call to owner, so that the callback depends on the owner's life, and drops the trigger's
// arguments because call takes none.
Callback boundCallback(const std::shared_ptr<Owner>& owner, std::function<void()> call) {
  return Callback(
      Callback::Call::bound(owner, [call = std::move(call)](const platform::ValueList&) { call(); }));
}

class CallbackList : public reentrancy_test::WalkedList {
 public:
  void list(const std::string& name, const std::shared_ptr<Owner>& owner,
            std::function<void()> call) override {
    // Kept by name because relist and unlist hand over the same callback again; listing a name
    // twice replaces the one stored here.
    entries_[name] = boundCallback(owner, std::move(call));
    relist(name);
  }
  void relist(const std::string& name) override { listeners_.add(entries_.at(name)); }
  void unlist(const std::string& name) override { listeners_.remove(entries_.at(name)); }
  void walk() override { listeners_.trigger(); }

 private:
  tarvine::Listeners listeners_;
  std::map<std::string, Callback> entries_;
};

// Entries due every frame: one walk is one frame.
class TickerList : public reentrancy_test::WalkedList {
 public:
  // stage_ is declared further down but has its value already, since member initialisers run
  // before the constructor body. The ticker is shared, so each new list rebinds it to its own
  // stage.
  TickerList() { tarvine::Ticker::init(stage_); }
  void list(const std::string& name, const std::shared_ptr<Owner>& owner,
            std::function<void()> call) override {
    entries_[name] = boundCallback(owner, std::move(call));
    relist(name);
  }
  // A period of 1 makes the entry due on each dispatched frame, so no walk() is spent waiting.
  void relist(const std::string& name) override { tarvine::Ticker::doFrameLoop(1, entries_.at(name)); }
  void unlist(const std::string& name) override { tarvine::Ticker::removeListener(entries_.at(name)); }
  void walk() override { stage_->dispatchEventWith("enterFrame", false, platform::Value(0.016)); }

 private:
  std::shared_ptr<platform::EventDispatcher> stage_ = std::make_shared<platform::EventDispatcher>();
  std::map<std::string, Callback> entries_;
};

class ReentrancyTest : public platform::test::TestWorld {
 protected:
  template <class List>
  void checkAll() {
    for (const auto& row : reentrancy_test::newestFirstCases()) {
      // Ticker state is static and would carry over from one row to the next. The reset comes
      // before the list is built, so it cannot touch what the list's constructor sets up.
      resetWorld();
      List list;
      reentrancy_test::check(list, row);
    }
  }
};

TEST_F(ReentrancyTest, CallbackListsFollowTheWalkRule) {
  checkAll<CallbackList>();
}

TEST_F(ReentrancyTest, TickerEntriesFollowTheWalkRule) {
  checkAll<TickerList>();
}

}  // namespace
