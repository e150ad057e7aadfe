/*
 * Checks how stage contexts are bound to native objects, and how stage pixels become points.
 * Contexts are opened by type and called by function name; log lines, error ids and status events
 * show which object answered. Contexts of one type share a native object that remembers the newest
 * of them, so an older one can still call it but gets no events, and disposing the older one must
 * not dispose the object. A probe extension tests that last rule with the real finalizer.
 */
#include <gtest/gtest.h>

#include "bridge/native/ANEUtil.h"
#include "bridge/native/BaseContext.h"
#include "bridge/native/ExtensionEntry.h"
#include "bridge/native/InteractiveContext.h"
#include "bridge/native/tests/NativeTestSupport.h"
#include "platform/extension/ExtensionError.h"
#include "platform/extension/ExtensionRegistry.h"

namespace kestrova::native {
namespace {

using platform::ExtensionContext;
using platform::ExtensionError;
using platform::Value;
using testing::LogCapture;
using testing::StatusLog;

class ContextRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useManualClock();
    declareExtension();
  }
  void TearDown() override { platform::RunLoop::main().reset(); }

  static std::shared_ptr<ExtensionContext> open(const std::string& type) {
    return ExtensionContext::createExtensionContext(EXTENSION_ID, type);
  }
  // Gives 0 when no ExtensionError is thrown, so 0 reads as success; an exception of another kind
  // passes through and fails the test.
  static int errorOf(const std::shared_ptr<ExtensionContext>& c, const std::string& name, platform::ValueList args) {
    try {
      c->call(name, args);
    } catch (const ExtensionError& e) {
      return e.errorID();
    }
    return 0;
  }
};

TEST_F(ContextRegistryTest, BindsContextsByTypeIgnoringCase) {
  LogCapture log;
  for (const char* type : {"interactive", "INTERACTIVE", "Interactive", "iNtErAcTiVe"}) {
    SCOPED_TRACE(type);
    auto c = open(type);
    EXPECT_EQ(errorOf(c, "nativeLog", {Value(std::string("hello ") + type)}), 0);
    EXPECT_TRUE(log.has(std::string("InteractiveContext--nativeLog--hello ") + type));
    // The other type's function must be missing: ignoring case must not blur which table a context
    // gets.
    EXPECT_EQ(errorOf(c, "ffmpegMain", {Value::array()}), ExtensionError::NO_SUCH_METHOD);
  }
  for (const char* type : {"ffmpeg", "FFMPEG", "Ffmpeg"}) {
    SCOPED_TRACE(type);
    auto c = open(type);
    EXPECT_TRUE(c->call("ffmpegMain", {Value("not an array")}).strictEquals(Value(1)));
    EXPECT_EQ(errorOf(c, "nativeLog", {Value("x")}), ExtensionError::NO_SUCH_METHOD);
  }
  EXPECT_TRUE(log.has("Entering extensionExtInitializer()"));
  EXPECT_TRUE(log.has("Entering ContextInitializer() ctxType:=FFMPEG"));
  EXPECT_FALSE(log.has("Exiting ContextInitializer() ctxType:=FFMPEG"));  // nothing logged on a match
}

TEST_F(ContextRegistryTest, UnknownTypesGiveContextsWithoutFunctions) {
  LogCapture log;
  for (const char* type : {"foo", "interactive2", "", "comment"}) {
    SCOPED_TRACE(type);
    auto c = open(type);
    ASSERT_NE(c, nullptr);  // the stage still gets a context
    EXPECT_EQ(errorOf(c, "nativeLog", {Value("x")}), ExtensionError::NO_SUCH_METHOD);
    EXPECT_TRUE(log.has(std::string("Exiting ContextInitializer() ctxType:=") + type));
  }
}

TEST_F(ContextRegistryTest, EventsReachOnlyTheNewestContextOfAType) {
  auto older = open("interactive");
  auto newer = open("Interactive");
  StatusLog olderEvents(older), newerEvents(newer);
  InteractiveContext::sharedManager().debug("hello");
  // The event arrives only when the loop runs; advance(0) runs what is due without moving the
  // manual clock.
  platform::RunLoop::main().advance(0);
  EXPECT_TRUE(olderEvents.events.empty());
  EXPECT_EQ(newerEvents.events, (std::vector<std::string>{"debug|hello"}));
  LogCapture log;
  older->call("nativeLog", {Value("through the older")});  // calls reach the same functions
  EXPECT_TRUE(log.has("InteractiveContext--nativeLog--through the older"));

  newer->dispose();  // the object stays bound to the disposed context: events are dropped
  InteractiveContext::sharedManager().debug("lost");
  platform::RunLoop::main().advance(0);
  // The lost event must not fall back to the older context, and the newer log keeps only its first
  // entry.
  EXPECT_TRUE(olderEvents.events.empty());
  EXPECT_EQ(newerEvents.events.size(), 1u);
}

// A context object that counts its disposals, bound the way the entry binds.
struct ProbeContext : BaseContext {
  int disposed = 0;
  void dispose() override { ++disposed; }
};
// Lives as long as the process and its count is never set back, so another test that binds it
// would start from the count left here.
ProbeContext probe;

// Both contexts get the same data pointer, so only freContext, overwritten by the later one, tells
// which is current. The context type is not looked at, and no functions are handed out.
void probeInit(void*, const char*, FREContext ctx, uint32_t* n, const FRENamedFunction** t) {
  probe.freContext = ctx;
  FRESetContextNativeData(ctx, &probe);
  *n = 0;
  *t = nullptr;
}
void probeExtension(void** d, FREContextInitializer* ci, FREContextFinalizer* cf) {
  *d = nullptr;
  *ci = probeInit;
  *cf = ContextFinalizer;
}

TEST_F(ContextRegistryTest, DisposingAnOlderContextLeavesTheNewerOnesObjectAlone) {
  platform::ExtensionRegistry::declare("probe", probeExtension, nullptr);
  auto older = ExtensionContext::createExtensionContext("probe", "comment");
  auto newer = ExtensionContext::createExtensionContext("probe", "comment");
  LogCapture log;
  // By now probe.freContext names the newer context, so finalizing the older one must leave the
  // count at 0.
  older->dispose();
  EXPECT_EQ(probe.disposed, 0);  // the newer one's page (say) stays
  EXPECT_TRUE(log.has("Entering ContextFinalizer()"));
  EXPECT_TRUE(log.has("Exiting ContextFinalizer()"));
  newer.reset();  // collected without dispose: finalized all the same
  EXPECT_EQ(probe.disposed, 1);
}

TEST(ANEUtilTest, StagePixelsBecomeWholePoints) {
  EXPECT_EQ(ANEUtil::getDeviceSize(320), 0.5);
  EXPECT_EQ(ANEUtil::getDeviceSize(375), 0.5);
  // A width of 375 still gives a half and 376 a third, so these two pin down where the factor
  // changes.
  EXPECT_EQ(ANEUtil::getDeviceSize(376), 1.0 / 3.0);
  EXPECT_EQ(ANEUtil::getDeviceSize(414), 1.0 / 3.0);
  struct Case {
    double pixels;
    int32_t width;
    double offset;
    int32_t points;
  };
  // At a half, 101 gives 50.5, cut to 50, and -101 gives -50, where rounding down would give -51.
  // The offset is in points and added after scaling: 200 at a third is 66, and 20 more is 86;
  // adding it first would give 73.
  const Case cases[] = {
      {100, 414, 0, 33}, {200, 414, 0, 66}, {640, 414, 0, 213}, {300, 414, 0, 100},
      {200, 414, 20, 86}, {101, 375, 0, 50}, {-101, 375, 0, -50}, {200, 375, 20, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixels);
    EXPECT_EQ(ANEUtil::toPoints(c.pixels, c.width, c.offset), c.points);
  }
}

}  // namespace
}  // namespace kestrova::native
