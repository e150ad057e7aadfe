/*
 * Checks services that keep process-wide state: the user agent text, the shared URL cache, memory
 * warnings and the launch hooks. Most tests set a service up through its static functions and then
 * read the result back the same way, so what one test leaves behind could change the next; the
 * fixtures and the hook test therefore reset that state. Memory warnings are also tied to the run
 * loop: a test posts one, sees that nothing was heard yet, and calls advance() to let the delivery
 * happen.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "NativeStoreFixture.h"
#include "NativeTestSupport.h"
#include "platform/core/ProcessWide.h"
#include "platform/native/LaunchHooks.h"
#include "platform/native/MemoryWarning.h"
#include "platform/native/NavigationController.h"
#include "platform/native/URLCache.h"
#include "platform/native/UserAgent.h"

namespace platform::native {
namespace {

TEST(UserAgentTest, TheEngineGetsAgentsOfTheHttpGrammar) {
  // A product in the HTTP grammar is a name with at most one slash and a version.
  // QorMobileAddr/1.0 fits and stays as it is, while QorMobileAddr/subweb/1.0 has a second slash
  // and is expected as a parenthesised comment. Blanks inside the text are kept, even doubled
  // ones; only those at the ends go.
  const std::pair<const char*, const char*> cases[] = {
      {"Mozilla/5.0 (X11; Linux x86_64) Safari/605.1.15", "Mozilla/5.0 (X11; Linux x86_64) Safari/605.1.15"},
      {"Base/1 QorMobileAddr/1.0", "Base/1 QorMobileAddr/1.0"},
      {"Base/1 QorMobileAddr/subweb/1.0", "Base/1 (QorMobileAddr/subweb/1.0)"},
      // A removed tag leaves its blank; the engine refuses blanks at the ends.
      {"Base/1  QorMobileAddr/subweb/1.0 ", "Base/1  (QorMobileAddr/subweb/1.0)"},
      {" QorMobileAddr/1.0", "QorMobileAddr/1.0"},
      {"Base/1 ", "Base/1"},
      {"  ", ""},
      {"", ""},
  };
  for (const auto& [agent, engine] : cases) EXPECT_EQ(UserAgent::headerForm(agent), engine) << agent;
}

class ProcessAgentTest : public NativeStoreFixture {};

TEST_F(ProcessAgentTest, ARegisteredAgentIsTheCurrentOneForTheProcessOnly) {
  EXPECT_EQ(UserAgent::current(), UserAgent::engineDefault());
  UserAgent::registerAgent("Base/1 QorMobileAddr/1.0");
  EXPECT_EQ(UserAgent::current(), "Base/1 QorMobileAddr/1.0");
  UserDefaults::resetStandard();  // a new process
  // Resetting the defaults must be enough to lose the agent: a registered value that had been
  // written to storage would still be current here.
  EXPECT_EQ(UserAgent::current(), UserAgent::engineDefault());
}

class URLCacheTest : public NativeStoreFixture {
 protected:
  // The shared cache outlives a test. Without this reset the "nsurlcache" instance would still be
  // in place for a later test, and the check for the default WebKitCache would depend on the order
  // of the tests.
  void TearDown() override {
    URLCache::resetShared();
    NativeStoreFixture::TearDown();
  }
  // Puts a file straight into a subfolder, past the cache's own interface, so currentDiskUsage()
  // has to find it on disk and below the top level.
  void write(const URLCache& cache, const std::string& name, size_t bytes) {
    std::filesystem::create_directories(cache.directory() / "Version");
    std::ofstream(cache.directory() / "Version" / name, std::ios::binary) << std::string(bytes, 'x');
  }
};

TEST_F(URLCacheTest, TheLaunchsCacheLivesInTheCachesFolderAndHoldsItsCapacity) {
  EXPECT_EQ(URLCache::sharedURLCache().diskPath(), "WebKitCache");
  URLCache::setSharedURLCache(std::make_shared<URLCache>(1048576, 5242880, "nsurlcache"));
  // Taken only after the new cache is set, because the reference must name the instance that is
  // now shared.
  auto& cache = URLCache::sharedURLCache();
  EXPECT_EQ(cache.memoryCapacity(), 1048576u);
  EXPECT_EQ(cache.diskCapacity(), 5242880u);
  EXPECT_EQ(cache.directory(), root / "cache" / "nsurlcache");
  EXPECT_TRUE(cache.caches());

  write(cache, "a", 3 * 1024 * 1024);
  cache.holdWithinCapacity();
  EXPECT_EQ(cache.currentDiskUsage(), 3u * 1024 * 1024) << "within its capacity: kept";
  // The first 3145728 bytes fit into 5242880. The second file brings the sum to 6291456, and the
  // cache then drops everything, not just enough to fit again.
  write(cache, "b", 3 * 1024 * 1024);
  cache.holdWithinCapacity();
  EXPECT_EQ(cache.currentDiskUsage(), 0u) << "past its capacity: emptied";
  EXPECT_EQ(cache.emptied(), 1);

  write(cache, "c", 10);
  cache.removeAllCachedResponses();
  EXPECT_EQ(cache.currentDiskUsage(), 0u);
  cache.setDiskCapacity(0);
  cache.setMemoryCapacity(0);
  EXPECT_FALSE(cache.caches());
}

TEST_F(URLCacheTest, AFolderNameOutsideTheCachesFolderIsNotTaken) {
  // Climbing and nested names fall back to the default name, so the cache's folder stays a direct
  // child of the caches folder.
  for (const char* path : {"../x", "a/b", "..", ""})
    EXPECT_EQ(URLCache(1, 1, path).directory(), root / "cache" / "WebKitCache") << path;
}

// Writes its name into the test's list when warned, so the list shows both who was reached and in
// what order. It holds the list by reference, so the list must outlive the screen.
class Remembering : public ViewController {
 public:
  explicit Remembering(std::vector<std::string>& heard, std::string name) : heard_(heard), name_(std::move(name)) {}
  void didReceiveMemoryWarning() override { heard_.push_back(name_); }

 private:
  std::vector<std::string>& heard_;
  std::string name_;
};

class MemoryWarningTest : public testing::NativeTest {
 protected:
  // Runs before the base class tears down and while heard still exists, since the handlers added
  // by these tests write to it through this.
  void TearDown() override {
    platform::ProcessWide::resetAll();
    NativeTest::TearDown();
  }
  std::vector<std::string> heard;
};

TEST_F(MemoryWarningTest, AWarningReachesTheLoadedScreensAndTheHandlersOnTheNextTurn) {
  auto home = std::make_shared<Remembering>(heard, "home");
  auto navigation = NavigationController::withRoot(home);
  window->setRootViewController(navigation);
  navigation->pushViewController(std::make_shared<Remembering>(heard, "pushed"), false);
  advance(1000);
  auto unshown = std::make_shared<Remembering>(heard, "unshown");  // its view never loaded
  MemoryWarning::addHandler(platform::callable_fn<void()>(owner.get(), [this] { heard.push_back("handler"); }));
  {
    // The handler is bound to an object that dies at the end of this block, so it must stay silent
    // although it was added.
    auto gone = std::make_shared<platform::Object>();
    MemoryWarning::addHandler(platform::callable_fn<void()>(gone.get(), [this] { heard.push_back("gone"); }));
  }
  // The count runs on for the whole process, so only its growth is checked.
  const int before = MemoryWarning::delivered();
  MemoryWarning::post();
  EXPECT_TRUE(heard.empty()) << "not within the caller's turn";
  advance(0);
  // Screens come first, from the root upwards, then the handlers. "unshown" and "gone" must both
  // be missing.
  EXPECT_EQ(heard, (std::vector<std::string>{"home", "pushed", "handler"}));
  EXPECT_EQ(MemoryWarning::delivered(), before + 1);
}

TEST_F(MemoryWarningTest, TheSystemMonitorsWarningTakesTheSamePath) {
  MemoryWarning::startMonitoring();
  GMemoryMonitor* monitor = g_memory_monitor_dup_default();
  ASSERT_TRUE(monitor);
  MemoryWarning::addHandler(platform::callable_fn<void()>(owner.get(), [this] { heard.push_back("handler"); }));
  // The signal is emitted by hand on the default monitor, the object startMonitoring() has to be
  // listening to. The warning is still delivered on a later turn, hence advance(0) before the
  // check.
  g_signal_emit_by_name(monitor, "low-memory-warning", G_MEMORY_MONITOR_WARNING_LEVEL_CRITICAL);
  g_object_unref(monitor);
  advance(0);
  EXPECT_EQ(heard, (std::vector<std::string>{"handler"}));
}

TEST(LaunchHooksTest, HooksRunInOrderAroundTheApplicationsOwnLaunch) {
  LaunchHooks::reset();
  std::vector<std::string> ran;
  // Each hook gets the rest of the chain as next and decides the answer. Here "own" gives false,
  // "second" passes false on, and "first" ignores it and returns true, so launch() returns true.
  LaunchHooks::add("first", [&](const LaunchHooks::Launch& next) {
    ran.push_back("first");
    next();
    return true;  // whatever the rest answered
  });
  LaunchHooks::add("second", [&](const LaunchHooks::Launch& next) {
    ran.push_back("second");
    return next();
  });
  EXPECT_EQ(LaunchHooks::names(), (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(LaunchHooks::launch([&] {
    ran.push_back("own");
    return false;
  }));
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "own"}));
  // The hooks hold ran by reference, a local of this test, so they must not stay registered after
  // it ends.
  LaunchHooks::reset();
  EXPECT_FALSE(LaunchHooks::launch([] { return false; })) << "without hooks the application's own answer";
}

}  // namespace
}  // namespace platform::native
