/*
 * Exercises the stage-side wrappers against the native entry, with a fake recorder and comment
 * context spliced in. The registry is given extensionInit, whose contextInit hands those two types
 * to functions in this document and passes the others to the real initializer. The fake functions
 * note their calls and take their answers from the global fake, which the tests set and read.
 * Traffic the other way, from native code to the stage, is queued as status events, so a test has
 * to call nextTurn() before it can look for them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/shell/NativeBridge.h"
#include "bridge/native/ExtensionEntry.h"
#include "bridge/native/InteractiveContext.h"
#include "bridge/native/tests/NativeTestSupport.h"
#include "bridge/stage/ApplicationBridge.h"
#include "bridge/stage/CommentExtension.h"
#include "bridge/stage/FFmpegExtension.h"
#include "bridge/stage/InteractiveEvent.h"
#include "bridge/stage/InteractiveExtension.h"
#include "bridge/stage/RecorderExtension.h"
#include "platform/extension/ExtensionError.h"
#include "platform/extension/ExtensionRegistry.h"
#include "platform/runtime/AppDirs.h"
#include "platform/runtime/KeyboardEvent.h"
#include "platform/runtime/NativeApplication.h"

namespace kestrova::ane {
namespace {

namespace fs = std::filesystem;
using native::InteractiveContext;
using native::testing::FakeHost;
using native::testing::LogCapture;
using native::testing::names;
using native::testing::screenInNavigation;
using platform::Event;
using platform::ExtensionError;
using platform::Value;

// The native comment context is not part of the bridge's native library yet;
// the tests stand in for it and for the recorder (whose answers they choose)
// and leave every other type to the real entry.
struct FakeNative {
  // Filled by record and createComment in call order; checkMicrophone leaves no entry, so asking
  // for permission does not disturb a comparison of the list.
  std::vector<std::string> calls;
  int microphone = 0;  // 0: no value, 1: true, 2: false, 3: the text "true"
  std::string failure;  // answered by the recorder's functions when not empty
  // Set by contextInit when a comment context is made. Tests send status events through it, and
  // contextFinal compares against it to recognise the fake's own context.
  FREContext comment = nullptr;
  int commentsFinalized = 0;
};
// Global because the native callbacks are plain functions that get no pointer to the fixture.
// SetUp replaces it, so nothing carries over between the fixture's tests.
FakeNative fake;

std::string textArg(uint32_t argc, FREObject argv[], uint32_t i) {
  uint32_t n = 0;
  const uint8_t* p = nullptr;
  if (i >= argc || FREGetObjectAsUTF8(argv[i], &n, &p) != FRE_OK) return "<none>";
  return std::string(reinterpret_cast<const char*>(p), n);
}

// One body serves three recorder functions: the name comes in through the function data of
// kRecorder. Just the first argument is noted, so a call with a path reads "createMP3Recorder
// /cache/..." and one without arguments is the bare name.
FREObject record(FREContext, void* data, uint32_t argc, FREObject argv[]) {
  fake.calls.push_back(std::string(static_cast<const char*>(data)) + (argc ? " " + textArg(argc, argv, 0) : ""));
  FREObject r = nullptr;
  // A returned text is how the recorder reports failure; with no failure set the result stays
  // null, which the wrapper must take as success.
  if (!fake.failure.empty())
    FRENewObjectFromUTF8(static_cast<uint32_t>(fake.failure.size()),
                         reinterpret_cast<const uint8_t*>(fake.failure.data()), &r);
  return r;
}

// Setting 3 answers with the text "true" to show that the wrapper accepts a real Boolean and not
// something that merely looks like one.
FREObject checkMicrophone(FREContext, void*, uint32_t, FREObject[]) {
  FREObject r = nullptr;
  if (fake.microphone == 1 || fake.microphone == 2) FRENewObjectFromBool(fake.microphone == 1, &r);
  if (fake.microphone == 3) FRENewObjectFromUTF8(4, reinterpret_cast<const uint8_t*>("true"), &r);
  return r;
}

// Notes the call when there are exactly five arguments and the four numbers convert; otherwise
// nothing is noted and the comparison in the test fails. Position is read as signed and size as
// unsigned.
FREObject createComment(FREContext, void*, uint32_t argc, FREObject argv[]) {
  int32_t x = 0, y = 0;
  uint32_t w = 0, h = 0;
  if (argc == 5 && FREGetObjectAsInt32(argv[1], &x) == FRE_OK && FREGetObjectAsInt32(argv[2], &y) == FRE_OK &&
      FREGetObjectAsUint32(argv[3], &w) == FRE_OK && FREGetObjectAsUint32(argv[4], &h) == FRE_OK) {
    fake.calls.push_back("createCommentView " + textArg(argc, argv, 0) + " " + std::to_string(x) + "," +
                         std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h));
  }
  return nullptr;
}

// Writable arrays rather than literals, because the function data is a plain void pointer and a
// string literal would need a const cast.
char kCreate[] = "createMP3Recorder", kStart[] = "startRecorder", kStop[] = "stopRecorder";
// contextInit reports the length of this table by hand as 4, so a new row needs that number
// changed too.
const FRENamedFunction kRecorder[] = {{"createMP3Recorder", kCreate, record},
                                      {"startRecorder", kStart, record},
                                      {"stopRecorder", kStop, record},
                                      {"checkMicrophone", nullptr, checkMicrophone}};
const FRENamedFunction kComment[] = {{"createCommentView", nullptr, createComment}};

// Picks the function table by context type. The native side keeps the pointer it is given, hence
// the tables with static lifetime.
void contextInit(void* ext, const char* type, FREContext ctx, uint32_t* n, const FRENamedFunction** t) {
  if (std::strcmp(type, "recorder") == 0) {
    *n = 4;
    *t = kRecorder;
  } else if (std::strcmp(type, "comment") == 0) {
    fake.comment = ctx;
    *n = 1;
    *t = kComment;
  } else {
    // Other types, such as the interactive and transcoder contexts, get their real functions, so
    // those tests run the native code itself.
    native::ContextInitializer(ext, type, ctx, n, t);
  }
}

// The fake comment context is counted and not forwarded, since the real initializer was never
// called for it and has nothing to finalize.
void contextFinal(FREContext ctx) {
  if (ctx == fake.comment) ++fake.commentsFinalized;
  else native::ContextFinalizer(ctx);
}

// The real initializer runs first so that its extension data stays in place; then both context
// callbacks are overwritten. In the opposite order it would put its own callbacks back.
void extensionInit(void** d, FREContextInitializer* ci, FREContextFinalizer* cf) {
  native::extensionExtInitializer(d, ci, cf);
  *ci = contextInit;
  *cf = contextFinal;
}

// Holds what the tests share: a fresh fake, a manually driven run loop and a fake host that notes
// what the shell asks of it.
class ExtensionWrappersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = FakeNative();
    platform::RunLoop::main().reset();
    // With the manual clock, queued work waits for an explicit advance, so a test can check that
    // nothing has arrived yet.
    platform::RunLoop::main().useManualClock();
    platform::ExtensionRegistry::declare(BaseExtension::ExtensionID, extensionInit, native::extensionExtFinalizer);
    host = std::make_shared<FakeHost>();
    InteractiveContext::sharedManager().setHost(host);
  }
  void TearDown() override {
    native::testing::releaseScreens();
    platform::RunLoop::main().reset();
  }

  // Moving the clock by zero is enough to deliver the status events already queued.
  static void nextTurn() { platform::RunLoop::main().advance(0); }

  // The requests the application hears, as "type|data as JSON".
  struct Requests {
    Requests() {
      listener = platform::makeListener([this](Event& e) {
        ASSERT_NE(dynamic_cast<InteractiveEvent*>(&e), nullptr);
        // Absent data is written as "null" and an empty object as "{}", two outcomes the first
        // test has to tell apart.
        heard.push_back(e.type() + "|" + (e.data().isNull() ? std::string("null") : e.data().toJson()));
      });
      // "debug" is in the list to prove a negative: if the wrapper passed it on as an event, it
      // would appear in heard.
      for (const char* type : {"callStartAnimoraEditorActivity", "callStartAnimoraPlayerActivity",
                               "callStartAnimoraExportActivity", "callFinishAirActivity", "debug"})
        InteractiveExtension::instance()->requests().addEventListener(type, listener);
    }
    std::vector<std::string> heard;
    platform::Listener listener;
  };

  std::shared_ptr<FakeHost> host;
};

TEST_F(ExtensionWrappersTest, ShellRequestsReachTheApplicationAsEventsWithDecodedData) {
  Requests app;
  InteractiveExtension::instance()->startMainActivity();
  auto home = screenInNavigation("home");
  InteractiveContext::sharedManager().callStartAnimoraEditorViewController(
      home, R"({"isCreate":true,"token":"t-9","userId":"42"})");
  EXPECT_TRUE(app.heard.empty());  // on the next turn
  nextTurn();
  EXPECT_EQ(app.heard,
            (std::vector<std::string>{R"(callStartAnimoraEditorActivity|{"isCreate":true,"token":"t-9","userId":"42"})"}));

  LogCapture log;
  InteractiveContext& shell = InteractiveContext::sharedManager();
  // Four ways the data can arrive: an empty level gives null, "{}" gives an empty object, JSON cut
  // off in the middle gives null plus a log line, and callFinishAirActivity supplies "{}" by
  // itself. The debug call ends in the log without an event.
  shell.dispatchStatusEvent("", "callStartAnimoraPlayerActivity");
  shell.dispatchStatusEvent("{}", "callStartAnimoraExportActivity");
  shell.dispatchStatusEvent(R"({"token":"SECRET-1)", "callStartAnimoraPlayerActivity");
  shell.callFinishAirActivity();
  shell.debug("only traced");
  nextTurn();
  // The list is cumulative, so the editor request from the first turn is still at its head.
  EXPECT_EQ(app.heard, (std::vector<std::string>{
                           R"(callStartAnimoraEditorActivity|{"isCreate":true,"token":"t-9","userId":"42"})",
                           "callStartAnimoraPlayerActivity|null", "callStartAnimoraExportActivity|{}",
                           "callStartAnimoraPlayerActivity|null", "callFinishAirActivity|{}"}));
  EXPECT_TRUE(log.has("InteractiveExtension decodeJson error! "));
  EXPECT_TRUE(log.has("debug InteractiveExtension only traced"));
  // The broken JSON carried a token; the decode error may be logged, but not the text that failed
  // to decode.
  for (const auto& line : log.lines) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}

TEST_F(ExtensionWrappersTest, InteractiveOperationsReachTheShell) {
  auto& wrapper = *InteractiveExtension::instance();
  LogCapture log;
  wrapper.startMainActivity();
  EXPECT_TRUE(log.has("ane startMainActivity start"));
  EXPECT_TRUE(log.has("ane startMainActivity end"));
  auto home = screenInNavigation("home");
  InteractiveContext::sharedManager().callStartAnimoraExportViewController(home, "{}");
  // Opening the exporter pushes the stage screen on top of home. Both share and finishAirActivity
  // must pop it again, which is why it is opened a second time below.
  EXPECT_EQ(names(*home->navigation), (std::vector<std::string>{"home", "stage"}));
  wrapper.share("w-5", "tok", "/v.mp4");
  EXPECT_EQ(names(*home->navigation), (std::vector<std::string>{"home"}));
  InteractiveContext::sharedManager().callStartAnimoraPlayerViewController(home, "{}");
  wrapper.finishAirActivity();
  EXPECT_EQ(names(*home->navigation), (std::vector<std::string>{"home"}));
  EXPECT_TRUE(log.has("ane finishAirActivity start"));
  wrapper.setResultActivity();
  EXPECT_TRUE(log.has("ane setResultActivity end"));
  wrapper.showToastText("加载失败!");
  wrapper.nativeLog("onStartAnimoraEditor end");
  EXPECT_TRUE(log.has("InteractiveContext--nativeLog--onStartAnimoraEditor end"));
  // Compares the whole list in order, so it also shows that finishAirActivity and
  // setResultActivity ask nothing of the host between the share and the toast.
  EXPECT_EQ(host->calls, (std::vector<std::string>{"featureORHomeToRoot", "share w-5,tok,/v.mp4 on home",
                                                   "toast 加载失败!"}));
}

TEST_F(ExtensionWrappersTest, OnePerProcessWrappersRefuseASecondConstruction) {
  // Passes when construct throws a std::runtime_error with exactly this text. Another exception
  // type escapes the handler and fails the test as well.
  auto expectRefused = [](const std::function<void()>& construct) {
    try {
      construct();
      ADD_FAILURE() << "constructed";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "this class is singleton, his constructor cannot call!");
    }
  };
  EXPECT_EQ(InteractiveExtension::instance(), InteractiveExtension::instance());
  // The instance() call above guarantees that the one instance exists, so this create() is
  // certainly a second construction.
  expectRefused([] { InteractiveExtension::create(); });
  FFmpegExtension::instance();
  expectRefused([] { FFmpegExtension::create(); });
  RecorderExtension::instance();
  expectRefused([] { RecorderExtension::create(); });
  // A comment wrapper is made per showing.
  EXPECT_NE(CommentExtension::create("u", 0, 0, 1, 1), CommentExtension::create("u", 0, 0, 1, 1));
}

TEST_F(ExtensionWrappersTest, TheTranscoderWrapperMadeFromSeveralThreadsAtOnceIsOne) {
  // The exporter's first commands start together on their own threads.
  std::vector<const FFmpegExtension*> made(8);
  std::vector<std::thread> threads;
  // Every thread writes its own element of a vector already sized to 8, so the writes need no lock
  // and no reallocation can move them.
  for (auto& m : made) threads.emplace_back([&m] { m = FFmpegExtension::instance().get(); });
  // Joining first makes the pointers visible to this thread before they are compared.
  for (auto& t : threads) t.join();
  for (const auto* m : made) EXPECT_EQ(m, FFmpegExtension::instance().get());
}

TEST_F(ExtensionWrappersTest, TranscoderWrapperHandsOverOneArrayAndReturnsTheExitCode) {
  // The process id in the name keeps test runs that happen in parallel out of each other's files.
  const fs::path root = fs::path(ANIMORA_TEST_OUTPUT_DIR) / ("wrappers-" + std::to_string(::getpid()));
  fs::remove_all(root);
  platform::AppDirs::setRoot(root);
  fs::create_directories(platform::AppDirs::cacheDirectory() / "videotmp");
  const std::string wav = (platform::AppDirs::cacheDirectory() / "videotmp" / "in.wav").string();
  const std::string mp3 = (platform::AppDirs::cacheDirectory() / "videotmp" / "out.mp3").string();
  native::testing::writeWav(wav);
  LogCapture log;
  EXPECT_EQ(FFmpegExtension::instance()->ffmpegMain({"-y", "-i", wav, mp3}), 0);
  EXPECT_TRUE(fs::exists(mp3));
  // The native side counts four entries in a single array, so the arguments were not spread out as
  // four separate parameters.
  EXPECT_TRUE(log.has("Going through the array: 4"));
  EXPECT_TRUE(log.has("Get   0: -y"));
  EXPECT_TRUE(log.has("Get   1: -i"));
  EXPECT_TRUE(log.has("Get   2: " + wav));
  EXPECT_TRUE(log.has("Get   3: " + mp3));
  // Two refusals, both expected as exit code 1: a command without an output file, and an output
  // path outside the application's own directories.
  EXPECT_EQ(FFmpegExtension::instance()->ffmpegMain({"-y", "-i", wav}), 1);
  EXPECT_EQ(FFmpegExtension::instance()->ffmpegMain({"-y", "-i", wav, "/tmp/elsewhere.mp3"}), 1);
  fs::remove_all(root);

  struct Case {
    Value result;
    int code;
  };
  // A whole number that fits an int is the exit code, whatever numeric type carries it: 69.0 gives
  // 69. Null, undefined, text, a Boolean and the fraction 1.5 give -1. So does 4294967296, which
  // is 2^32: cut down to 32 bits it would become 0 and pass for success.
  const Case cases[] = {{Value(0), 0},       {Value(1), 1},           {Value(69.0), 69},  {Value(3u), 3},
                        {Value(nullptr), -1}, {Value(), -1},          {Value("0"), -1},   {Value(1.5), -1},
                        {Value(true), -1},    {Value(4294967296.0), -1}};
  for (const Case& c : cases) EXPECT_EQ(FFmpegExtension::exitCodeOf(c.result), c.code) << c.result.toString();
}

TEST_F(ExtensionWrappersTest, RecorderWrapperCallsItsNativeFunctions) {
  auto& recorder = *RecorderExtension::instance();
  recorder.createMP3Recorder("/cache/videooutputtmp/rec.mp3");
  recorder.start();
  recorder.stop();
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"createMP3Recorder /cache/videooutputtmp/rec.mp3",
                                                  "startRecorder", "stopRecorder"}));
  // Pairs a setting of fake.microphone with the expected answer: just the Boolean true allows
  // recording, while no value and the text "true" count as refusal.
  const std::pair<int, bool> answers[] = {{0, false}, {1, true}, {2, false}, {3, false}};
  for (const auto& [microphone, allowed] : answers) {
    fake.microphone = microphone;
    EXPECT_EQ(recorder.checkMicrophone(), allowed) << microphone;
  }
  // A failure the native side answers reaches the caller as an error.
  fake.failure = "cannot write rec.mp3";
  try {
    recorder.stop();
    ADD_FAILURE() << "no error";
  } catch (const app::RecorderError& e) {
    EXPECT_STREQ(e.what(), "cannot write rec.mp3");
  }
  // start() reports the failure too, so the check is not special to stop().
  EXPECT_THROW(recorder.start(), app::RecorderError);
  fake.failure.clear();
}

TEST_F(ExtensionWrappersTest, CommentWrapperShowsAndRemovesThePage) {
  // Creating the wrapper is enough to show the page: the native call is noted before any other
  // method is used, with the address first and then x, y, width and height.
  auto comment = CommentExtension::create("http://c/9", 0, 421, 750, 913);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"createCommentView http://c/9 0,421,750,913"}));
  int backKeys = 0;
  platform::Listener onKey = platform::makeListener([&](Event& e) {
    auto& key = static_cast<platform::KeyboardEvent&>(e);
    EXPECT_EQ(key.keyCode(), 16777238u);
    EXPECT_TRUE(key.bubbles());
    ++backKeys;
  });
  auto app = platform::NativeApplication::nativeApplication();
  app->addEventListener("keyUp", onKey);
  app->addEventListener("keyDown", onKey);
  // The code carries the key and the level carries the event type, in the order the native call
  // takes them.
  auto send = [&](const char* code, const char* level) {
    FREDispatchStatusEventAsync(fake.comment, reinterpret_cast<const uint8_t*>(code),
                                reinterpret_cast<const uint8_t*>(level));
  };
  // Of these four, two become keyboard events: code "4" with level keyUp or keyDown. Code "5" and
  // level "other" are dropped, hence a count of 2.
  send("4", "keyUp");
  send("4", "keyDown");
  send("5", "keyUp");
  send("4", "other");
  nextTurn();
  EXPECT_EQ(backKeys, 2);

  comment->dispose();
  EXPECT_EQ(fake.commentsFinalized, 1);
  comment->dispose();  // harmless
  EXPECT_EQ(fake.commentsFinalized, 1);
  send("4", "keyUp");  // the page is gone: nothing arrives
  nextTurn();
  EXPECT_EQ(backKeys, 2);
  // The application object is shared by the whole process, and onKey refers to the local backKeys,
  // so the listeners must go before this test returns.
  app->removeEventListeners();
}

TEST_F(ExtensionWrappersTest, ApplicationReachesTheWrappersThroughItsInterfaces) {
  // Puts the wrappers behind the interfaces of NativeBridge; the checks below compare pointers, so
  // the application must get the same single instances and not copies.
  ApplicationBridge::install();
  EXPECT_EQ(app::NativeBridge::interactive(), InteractiveExtension::instance());
  EXPECT_EQ(app::NativeBridge::transcoder(), FFmpegExtension::instance());
  EXPECT_EQ(app::NativeBridge::recorder(), RecorderExtension::instance());
  auto view = app::NativeBridge::createCommentView("http://c/1", 0, 10, 20, 30);
  // Fatal on purpose, since the next line dereferences the view.
  ASSERT_NE(view, nullptr);
  view->dispose();
  EXPECT_EQ(fake.commentsFinalized, 1);
  app::NativeBridge::interactive()->showToastText("hi", 0);
  EXPECT_EQ(host->calls.back(), "toast hi");
}

// Runs without the fixture, because its SetUp would declare the fake entry, which does have
// createCommentView. The wrapper's constructor calls that function, so the error already comes out
// of create().
TEST(ExtensionWrappersErrorsTest, CallErrorsReachTheWrappersCallers) {
  native::declareExtension();  // the real entry: it has no comment context yet
  try {
    CommentExtension::create("u", 0, 0, 1, 1);
    ADD_FAILURE() << "no error";
  } catch (const ExtensionError& e) {
    EXPECT_EQ(e.errorID(), 3500);
    EXPECT_STREQ(e.what(),
                 "Error #3500: The extension context does not have a method with the name createCommentView.");
  }
}

}  // namespace
}  // namespace kestrova::ane
