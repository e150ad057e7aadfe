/*
 * Tests extension contexts from both sides at once. A fake extension made of plain native
 * functions is declared in the registry, and the tests call it through ExtensionContext as the
 * stage would. The native side notes what happened to it in the global seen, which the tests then
 * compare with what the stage side got. The main run loop is on a manual clock, so a status event
 * arrives when a test advances the loop, not before.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/extension/ExtensionContext.h"
#include "platform/extension/ExtensionError.h"
#include "platform/extension/ExtensionRegistry.h"
#include "platform/extension/NativeInterface.h"
#include "platform/extension/StatusEvent.h"

namespace platform {
namespace {

constexpr const char* kId = "test.extension";

// What the test extension saw, reset per test.
struct Seen {
  int extensionInits = 0;
  int extensionFinals = 0;
  std::vector<std::string> types;
  // Handles in the order their contexts were finalized. finalizedData runs parallel to it: the
  // same index holds the native data read in that finalizer.
  std::vector<FREContext> finalized;
  std::vector<void*> finalizedData;
  FREContext last = nullptr;
  // Outlives the call it came from on purpose, so the tests can show that such a handle is refused
  // later.
  FREObject kept = nullptr;
};
Seen seen;
// Its address serves as the native data of each test context; the number itself is never read.
int nativeTag = 7;

// Copies the bytes out, as they are valid only until the current call returns. The marker for a
// value that is not text makes a wrong argument visible in the compared strings.
std::string text(FREObject o) {
  uint32_t n = 0;
  const uint8_t* p = nullptr;
  if (FREGetObjectAsUTF8(o, &n, &p) != FRE_OK) return "<none>";
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Needs one argument. Null stands for "not a 32-bit integer", which the table of cases below uses
// to tell accepted values from refused ones.
FREObject plusOne(FREContext, void*, uint32_t, FREObject argv[]) {
  int32_t v = 0;
  if (FREGetObjectAsInt32(argv[0], &v) != FRE_OK) return nullptr;
  FREObject r = nullptr;
  // Wraps like the 32-bit integers it stands for (INT32_MAX + 1 is INT32_MIN).
  FRENewObjectFromInt32(static_cast<int32_t>(static_cast<uint32_t>(v) + 1u), &r);
  return r;
}

// Answers whether the argument reads as an unsigned 32-bit integer: 2147483648 gives true, -1
// gives false.
FREObject isSize(FREContext, void*, uint32_t, FREObject argv[]) {
  uint32_t v = 0;
  FREObject r = nullptr;
  FRENewObjectFromBool(FREGetObjectAsUint32(argv[0], &v) == FRE_OK, &r);
  return r;
}

FREObject join(FREContext, void* data, uint32_t, FREObject argv[]) {
  uint32_t n = 0;
  if (FREGetArrayLength(argv[0], &n) != FRE_OK) return nullptr;
  // The function data of this table entry is the address of prefix. It is copied before appending,
  // so each call starts again from "joined:".
  std::string out = *static_cast<std::string*>(data);
  for (uint32_t i = 0; i < n; ++i) {
    FREObject e = nullptr;
    FREGetArrayElementAt(argv[0], i, &e);
    out += text(e);
  }
  FREObject r = nullptr;
  // The length is in bytes, not characters: "电影" is two characters but adds six bytes.
  FRENewObjectFromUTF8(static_cast<uint32_t>(out.size()), reinterpret_cast<const uint8_t*>(out.data()), &r);
  return r;
}

FREObject nothing(FREContext, void*, uint32_t, FREObject[]) { return nullptr; }

FREObject firstArgument(FREContext, void*, uint32_t argc, FREObject argv[]) { return argc ? argv[0] : nullptr; }

FREObject bogus(FREContext, void*, uint32_t, FREObject[]) {
  // A real address that no FRENewObject function handed out, so returning it must make the stage's
  // call fail with 3502.
  static int notAnObject;
  return reinterpret_cast<FREObject>(&notAnObject);
}

// Keeps an object past its call, to be handed back by the next call.
FREObject keep(FREContext, void*, uint32_t, FREObject argv[]) {
  seen.kept = argv[0];
  return nullptr;
}
FREObject stale(FREContext, void*, uint32_t, FREObject[]) { return seen.kept; }

FREObject status(FREContext ctx, void*, uint32_t, FREObject argv[]) {
  // These strings die when the function returns, long before the event is delivered. The delivery
  // test therefore also depends on the dispatch taking over the text and not just the pointers.
  const std::string code = text(argv[0]);
  const std::string level = text(argv[1]);
  FREDispatchStatusEventAsync(ctx, reinterpret_cast<const uint8_t*>(code.c_str()),
                              reinterpret_cast<const uint8_t*>(level.c_str()));
  return nullptr;
}

// Makes its result after the dispose, which shows that the running call can still create and
// return objects once its own context is disposed.
FREObject disposeSelf(FREContext ctx, void*, uint32_t, FREObject[]) {
  ExtensionContext::fromHandle(ctx)->dispose();
  FREObject r = nullptr;
  FRENewObjectFromInt32(1, &r);
  return r;
}

std::string prefix = "joined:";
const FRENamedFunction kTable[] = {
    {"plusOne", nullptr, plusOne}, {"isSize", nullptr, isSize},    {"join", &prefix, join},
    {"nothing", nullptr, nothing}, {"first", nullptr, firstArgument}, {"bogus", nullptr, bogus},
    {"keep", nullptr, keep},       {"stale", nullptr, stale},      {"status", nullptr, status},
    {"disposeSelf", nullptr, disposeSelf},
};

// Runs inside the creation of a context, so seen.last is already set when make() returns. The
// native data is set before the early return, so a context without functions has it too.
void contextInit(void*, const char* type, FREContext ctx, uint32_t* count, const FRENamedFunction** table) {
  seen.types.push_back(type);
  seen.last = ctx;
  FRESetContextNativeData(ctx, &nativeTag);
  if (std::strcmp(type, "unknown") == 0) return;  // left without functions
  *count = sizeof(kTable) / sizeof(kTable[0]);
  *table = kTable;
}

// Asks for the native data while the context is being finalized; if that failed, a null would be
// recorded and the comparison with &nativeTag would not hold.
void contextFinal(FREContext ctx) {
  void* data = nullptr;
  FREGetContextNativeData(ctx, &data);
  seen.finalized.push_back(ctx);
  seen.finalizedData.push_back(data);
}

void extInit(void** extData, FREContextInitializer* ci, FREContextFinalizer* cf) {
  ++seen.extensionInits;
  *extData = nullptr;
  *ci = contextInit;
  *cf = contextFinal;
}
void extFinal(void*) { ++seen.extensionFinals; }

// Gives each test a fresh record, an empty run loop and a declared but not yet loaded extension.
class ExtensionContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen = Seen();
    RunLoop::main().reset();
    RunLoop::main().useManualClock();
    ExtensionRegistry::declare(kId, extInit, extFinal);
  }
  void TearDown() override {
    // Without the unload the extension would stay loaded into the next test, and a count of one
    // initialization there would depend on the order of the tests.
    ExtensionRegistry::unloadAll();
    RunLoop::main().reset();
  }

  static std::shared_ptr<ExtensionContext> make(const std::string& type = "main") {
    return ExtensionContext::createExtensionContext(kId, type);
  }
  // Gives the error's number, or 0 when nothing was thrown, which equals none of the expected
  // numbers. An exception of another type passes through and fails the test.
  static int errorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const ExtensionError& e) {
      return e.errorID();
    }
    return 0;
  }
};

TEST_F(ExtensionContextTest, BindsContextsThroughTheExtensionsInitializers) {
  // An undeclared extension gives a null context, not an exception.
  EXPECT_EQ(ExtensionContext::createExtensionContext("no.such.extension", "main"), nullptr);
  auto a = make("main");
  auto b = make("other");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(seen.extensionInits, 1);  // loaded once, at the first context
  EXPECT_EQ(seen.types, (std::vector<std::string>{"main", "other"}));
  EXPECT_EQ(seen.last, b->handle());
  EXPECT_NE(a->handle(), b->handle());
  EXPECT_EQ(a->contextType(), "main");
  ExtensionRegistry::unloadAll();
  EXPECT_EQ(seen.extensionFinals, 1);
}

TEST_F(ExtensionContextTest, CallsPassTypedArgumentsAndResults) {
  auto c = make();
  EXPECT_TRUE(c->call("plusOne", {Value(41)}).strictEquals(Value(42)));
  // A negative double without a fraction counts as an integer too: -3.0 goes in and -2 comes back.
  EXPECT_TRUE(c->call("plusOne", {Value(-3.0)}).strictEquals(Value(-2)));
  EXPECT_TRUE(c->call("join", {Value::array({"a", "b", "电影"})}).strictEquals(Value("joined:ab电影")));
  EXPECT_TRUE(c->call("nothing").isNull());
  EXPECT_TRUE(c->call("first", {Value("same")}).strictEquals(Value("same")));  // an argument is a valid result

  // One stage value and whether it should read as a signed (isInt) and as an unsigned (isSize)
  // 32-bit integer.
  struct Case {
    Value arg;
    bool isInt;
    bool isSize;
  };
  // The numbers sit on the edges of the ranges: 2147483647 fits both, one more fits only the
  // unsigned, and 4294967296 (2 to the 32nd) fits neither. The text "3", null and true are not
  // converted to numbers.
  const Case cases[] = {
      {Value(5), true, true},           {Value(-1), true, false},        {Value(1.5), false, false},
      {Value(2147483647.0), true, true}, {Value(2147483648.0), false, true}, {Value(4294967296.0), false, false},
      {Value("3"), false, false},       {Value(nullptr), false, false},  {Value(true), false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.arg.toString());
    // The largest signed value wraps to the smallest inside plusOne, but that is still a number
    // and not null, so it counts as accepted.
    EXPECT_EQ(!c->call("plusOne", {k.arg}).isNull(), k.isInt);
    EXPECT_TRUE(c->call("isSize", {k.arg}).strictEquals(Value(k.isSize)));
  }
}

TEST_F(ExtensionContextTest, FailsWith3500And3501And3502) {
  auto c = make();
  EXPECT_EQ(errorOf([&] { c->call("noSuchFunction"); }), ExtensionError::NO_SUCH_METHOD);
  // Checks the message. This block alone would pass if nothing were thrown; the expectation before
  // it covers that case.
  try {
    c->call("noSuchFunction");
  } catch (const ExtensionError& e) {
    EXPECT_STREQ(e.what(),
                 "Error #3500: The extension context does not have a method with the name noSuchFunction.");
  }
  EXPECT_EQ(errorOf([&] { c->call("PLUSONE", {Value(1)}); }), 3500);  // names match exactly
  // This context type was left without functions, so even a name that is in the table is not
  // found.
  EXPECT_EQ(errorOf([&] { make("unknown")->call("plusOne", {Value(1)}); }), 3500);

  EXPECT_EQ(errorOf([&] { c->call("bogus"); }), ExtensionError::INVALID_VALUE);
  c->call("keep", {Value(1)});
  EXPECT_EQ(errorOf([&] { c->call("stale"); }), 3502);  // an object of an earlier call
  EXPECT_EQ(ExtensionError::invalidValue().message(), "The extension returned an invalid value.");

  c->dispose();
  // The function exists, so the error comes from the disposed state and not from the name.
  EXPECT_EQ(errorOf([&] { c->call("plusOne", {Value(1)}); }), ExtensionError::CONTEXT_DISPOSED);
  EXPECT_STREQ(ExtensionError::contextDisposed().what(),
               "Error #3501: The extension context has already been disposed.");
}

TEST_F(ExtensionContextTest, FinalizerRunsOnceOnDisposeOrDestruction) {
  auto a = make();
  auto b = make();
  const FREContext ha = a->handle();
  const FREContext hb = b->handle();
  a->dispose();
  a->dispose();
  EXPECT_EQ(seen.finalized, (std::vector<FREContext>{ha}));
  EXPECT_EQ(seen.finalizedData, (std::vector<void*>{&nativeTag}));  // native data readable while finalizing
  // Already finalized by dispose(), so its destruction must not add a second entry for ha.
  a.reset();
  b.reset();  // never disposed: finalized when it goes
  EXPECT_EQ(seen.finalized, (std::vector<FREContext>{ha, hb}));
  void* data = nullptr;
  // The handle is still a valid value to pass after its context is gone; the function reports an
  // error instead of reading freed memory.
  EXPECT_EQ(FREGetContextNativeData(ha, &data), FRE_ILLEGAL_STATE);

  auto c = make();  // a context may dispose itself inside one of its calls
  EXPECT_TRUE(c->call("disposeSelf").strictEquals(Value(1)));
  EXPECT_TRUE(c->isDisposed());
}

TEST_F(ExtensionContextTest, StatusEventsArriveOnTheNextTurn) {
  auto c = make();
  std::vector<std::string> got;
  // Notes each event as level=code, the reverse of the order in which the native function takes
  // the two texts.
  Listener l = makeListener([&](Event& e) {
    auto& s = static_cast<StatusEvent&>(e);
    got.push_back(s.level() + "=" + s.code());
  });
  c->addEventListener(StatusEvent::STATUS, l);
  c->call("status", {Value("{\"a\":1}"), Value("callStart")});
  c->call("status", {Value("x"), Value("debug")});
  EXPECT_TRUE(got.empty());  // never inside the call
  // Runs a turn of the loop without moving the clock, which is enough to deliver what is queued.
  RunLoop::main().advance(0);
  EXPECT_EQ(got, (std::vector<std::string>{"callStart={\"a\":1}", "debug=x"}));

  // From another thread: queued, delivered on the main loop.
  const FREContext h = c->handle();
  // The join ensures that the dispatch has finished before the size is checked, so an unchanged
  // size means that the event is waiting in the queue.
  std::thread([h] {
    FREDispatchStatusEventAsync(h, reinterpret_cast<const uint8_t*>("t"), reinterpret_cast<const uint8_t*>("thread"));
  }).join();
  EXPECT_EQ(got.size(), 2u);
  RunLoop::main().advance(0);
  EXPECT_EQ(got.back(), "thread=t");

  // Disposed or destroyed before delivery, or no context at all: dropped.
  c->call("status", {Value("late"), Value("lost")});
  // The event was queued while the context was alive, so it has to be dropped at delivery, not at
  // dispatch.
  c->dispose();
  RunLoop::main().advance(0);
  EXPECT_EQ(got.size(), 3u);
  auto d = make();
  d->call("status", {Value("gone"), Value("lost")});
  d.reset();
  RunLoop::main().advance(0);
  EXPECT_EQ(got.size(), 3u);
  // A null context is refused at once with an error code, unlike a context that is gone, whose
  // event is silently dropped.
  EXPECT_EQ(FREDispatchStatusEventAsync(nullptr, reinterpret_cast<const uint8_t*>("c"),
                                        reinterpret_cast<const uint8_t*>("l")),
            FRE_INVALID_ARGUMENT);
}

TEST_F(ExtensionContextTest, ObjectsAreOnlyValidDuringTheirCall) {
  FREObject o = nullptr;
  EXPECT_EQ(FRENewObjectFromInt32(1, &o), FRE_ILLEGAL_STATE);  // outside every call
  auto c = make();
  c->call("keep", {Value(3)});
  int32_t v = 0;
  EXPECT_EQ(FREGetObjectAsInt32(seen.kept, &v), FRE_ILLEGAL_STATE);
  void* data = nullptr;
  // Native data belongs to the context and not to a call, so it can be read between calls, where
  // object functions fail.
  EXPECT_EQ(FREGetContextNativeData(c->handle(), &data), FRE_OK);
  EXPECT_EQ(data, &nativeTag);
  std::thread([&] { EXPECT_EQ(FREGetContextNativeData(c->handle(), &data), FRE_WRONG_THREAD); }).join();
}

}  // namespace
}  // namespace platform
