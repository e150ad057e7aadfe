// Event listeners, frame handlers and timers changed while they are walked.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/core/EventDispatcher.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/ReentrancyCases.h"
#include "platform/core/tests/TestWorld.h"

namespace {

using reentrancy_test::Owner;

// Walks the listeners of one dispatcher, which belongs to this object, so rows cannot affect each
// other through it.
class ListenerList : public reentrancy_test::WalkedList {
 public:
  void list(const std::string& name, const std::shared_ptr<Owner>& owner,
            std::function<void()> call) override {
    // Stored before listing so that relist() can later add the very same listener, which is also
    // what removal needs to find it.
    entries_[name] = platform::Listener::bound(owner, [call = std::move(call)](platform::Event&) { call(); });
    relist(name);
  }
  void relist(const std::string& name) override { target_->addEventListener("ping", entries_.at(name)); }
  void unlist(const std::string& name) override { target_->removeEventListener("ping", entries_.at(name)); }
  void walk() override { target_->dispatchEventWith("ping"); }

 private:
  std::shared_ptr<platform::EventDispatcher> target_ = std::make_shared<platform::EventDispatcher>();
  std::map<std::string, platform::Listener> entries_;
};

// Walks the frame handlers of the main loop, which is shared by the whole process; the caller has
// to reset it between rows.
class FrameHandlerList : public reentrancy_test::WalkedList {
 public:
  void list(const std::string& name, const std::shared_ptr<Owner>& owner,
            std::function<void()> call) override {
    handlers_[name] =
        platform::RunLoop::FrameHandler::bound(owner, [call = std::move(call)](double) { call(); });
    relist(name);
  }
  void relist(const std::string& name) override {
    // Listing again gives a new id that replaces the old one, so a later unlist() removes the
    // latest registration.
    ids_[name] = platform::RunLoop::main().addFrameHandler(handlers_.at(name));
  }
  void unlist(const std::string& name) override {
    platform::RunLoop::main().removeFrameHandler(ids_.at(name));
  }
  // Moves the clock by one frame's length at 60 frames a second, so one call stands for one walk.
  void walk() override { platform::RunLoop::main().advance(1000.0 / 60); }

 private:
  std::map<std::string, platform::RunLoop::FrameHandler> handlers_;
  std::map<std::string, platform::RunLoop::Id> ids_;
};

// Repeating timers due together: one walk is the moment they are due.
class TimerList : public reentrancy_test::WalkedList {
 public:
  void list(const std::string& name, const std::shared_ptr<Owner>& owner,
            std::function<void()> call) override {
    // A timer task takes no argument, so the call is bound as it is, without the wrapper the other
    // two lists need.
    tasks_[name] = platform::RunLoop::Task::bound(owner, std::move(call));
    relist(name);
  }
  void relist(const std::string& name) override {
    // A timer made during a walk is due with the next one.
    ids_[name] = platform::RunLoop::main().setInterval(kPeriod, tasks_.at(name));
  }
  void unlist(const std::string& name) override { platform::RunLoop::main().clearTimer(ids_.at(name)); }
  // The timers share one period and are set at the same moment, so stepping by that period makes
  // them due together in a single walk.
  void walk() override { platform::RunLoop::main().advance(kPeriod); }

 private:
  static constexpr double kPeriod = 100;
  // Tasks are kept apart from ids because clearing a timer uses up its id, while the task is
  // needed to set it again.
  std::map<std::string, platform::RunLoop::Task> tasks_;
  std::map<std::string, platform::RunLoop::Id> ids_;
};

class ReentrancyTest : public platform::test::TestWorld {
 protected:
  // Runs the oldest-first rows against any list type that can be built without arguments.
  template <class List>
  void checkAll() {
    for (const auto& row : reentrancy_test::oldestFirstCases()) {
      // Comes before the list is made: handlers and timers left on the main loop by the previous
      // row would otherwise run in this one and add to its calls.
      resetWorld();
      List list;
      reentrancy_test::check(list, row);
    }
  }
};

TEST_F(ReentrancyTest, EventListenersFollowTheWalkRule) {
  checkAll<ListenerList>();
}

TEST_F(ReentrancyTest, FrameHandlersFollowTheWalkRule) {
  checkAll<FrameHandlerList>();
}

TEST_F(ReentrancyTest, TimersDueTogetherFollowTheWalkRule) {
  checkAll<TimerList>();
}

}  // namespace
