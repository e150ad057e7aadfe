// The "recorder" context through the real extension entry: the microphone
// (a tone or a WAV file at the manual clock's pace) recorded into MP3 files,
// the permission answers, and failures answered as texts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "bridge/native/ExtensionEntry.h"
#include "bridge/native/KSVRecorder.h"
#include "bridge/native/tests/NativeTestSupport.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/native/MicrophoneSettings.h"
#include "platform/runtime/Mp3Stream.h"

namespace kestrova::native {
namespace {

namespace fs = std::filesystem;
using platform::ExtensionContext;
using platform::Value;
using platform::native::MicrophoneSettings;
using testing::LogCapture;

class RecorderContextTest : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    // The process id keeps test processes that run at the same time out of each other's folder;
    // clearing it first removes what an earlier process with the same id may have left.
    dir = fs::path(ANIMORA_TEST_OUTPUT_DIR) / ("recorder-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    declareExtension();
    recorder = ExtensionContext::createExtensionContext(EXTENSION_ID, "recorder");
    // Set again for each test, because the failure test below points the source at a missing file.
    MicrophoneSettings::setSource("tone:440");
  }
  void TearDown() override {
    recorder.reset();
    TestWorld::TearDown();
    fs::remove_all(dir);
  }

  // Length in seconds, worked out from the bytes of the file. Call it only after the recording was
  // completed, by stopRecorder or by a new createMP3Recorder.
  static double seconds(const fs::path& mp3) {
    std::ifstream in(mp3, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return platform::Mp3Stream::lengthMs(bytes.data(), bytes.size()) / 1000;
  }

  fs::path dir;
  std::shared_ptr<ExtensionContext> recorder;
};

TEST_F(RecorderContextTest, StartBeforeAnySetUpDoesNothingAndWritesNoFile) {
  // A null answer means there is nothing to report; failures come back as strings. Without a
  // set-up there is no path to write to, so starting, waiting and stopping all leave the folder
  // empty.
  EXPECT_EQ(recorder->call("startRecorder").kind(), Value::Kind::Null);
  platform::RunLoop::main().advance(500);
  EXPECT_EQ(recorder->call("stopRecorder").kind(), Value::Kind::Null);
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(RecorderContextTest, RecordsForAsLongAsTheClockRanAndASecondRecordingReplacesTheFirst) {
  LogCapture log;
  const fs::path file = dir / "__tmp_record";
  recorder->call("createMP3Recorder", {Value(file.string())});
  EXPECT_TRUE(log.has("走几次了啊，这个"));
  EXPECT_EQ(KSVRecorder::sharedManaged()->filePath(), file.string());
  // This path lies below the recording, which is itself a plain file, so it is only a derived
  // name; the last check of this test confirms that no such file appears.
  EXPECT_EQ(KSVRecorder::sharedManaged()->cafWriterPath(), file.string() + "/record.caf");

  EXPECT_EQ(recorder->call("startRecorder").kind(), Value::Kind::Null);
  platform::RunLoop::main().advance(3000);
  EXPECT_EQ(recorder->call("stopRecorder").kind(), Value::Kind::Null);
  // The clock ran 3000 ms, hence 3 seconds. The tolerance is needed because MP3 sound comes in
  // whole frames, so the length seldom matches exactly.
  EXPECT_NEAR(seconds(file), 3.0, 0.1);
  EXPECT_TRUE(log.has("volume:"));

  // The set-up stays valid after a stop, so no second createMP3Recorder is needed. The length is
  // then 1.0 and not 3 + 1 = 4, which shows that the file is written anew and not appended to.
  recorder->call("startRecorder");
  platform::RunLoop::main().advance(1000);
  recorder->call("stopRecorder");
  EXPECT_NEAR(seconds(file), 1.0, 0.1);
  EXPECT_FALSE(fs::exists(file.string() + "/record.caf"));
}

TEST_F(RecorderContextTest, ANewSetUpCompletesTheRecordingOfTheOldOne) {
  recorder->call("createMP3Recorder", {Value((dir / "a.mp3").string())});
  recorder->call("startRecorder");
  platform::RunLoop::main().advance(2000);
  // No stopRecorder was called: the new set-up itself finishes a.mp3 with its 2 seconds. b.mp3 is
  // not created before a startRecorder.
  recorder->call("createMP3Recorder", {Value((dir / "b.mp3").string())});
  EXPECT_NEAR(seconds(dir / "a.mp3"), 2.0, 0.1);
  EXPECT_FALSE(fs::exists(dir / "b.mp3"));
}

TEST_F(RecorderContextTest, CheckMicrophoneAnswersThePermissionSetting) {
  struct Case {
    const char* permission;
    Value::Kind kind;
    bool allowed;
  };
  const Case cases[] = {{"granted", Value::Kind::Boolean, true},
                        {"denied", Value::Kind::Boolean, false},
                        {"undetermined", Value::Kind::Null, false}};
  // "denied" and "undetermined" are both falsy, so only the kind tells them apart: false is a
  // refusal, null means that no decision has been made yet.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.permission);
    MicrophoneSettings::setPermission(c.permission);
    const Value answer = recorder->call("checkMicrophone");
    EXPECT_EQ(answer.kind(), c.kind);
    EXPECT_EQ(answer.truthy(), c.allowed);
  }
}

TEST_F(RecorderContextTest, FailuresAreAnsweredAsTextsAndLeaveNoFile) {
  LogCapture log;
  // The set-up accepts a path in a folder that does not exist; the problem comes to light when
  // startRecorder tries to create the file.
  recorder->call("createMP3Recorder", {Value((dir / "missing" / "rec.mp3").string())});
  const Value start = recorder->call("startRecorder");
  ASSERT_EQ(start.kind(), Value::Kind::String);
  EXPECT_NE(start.toString().find("cannot create"), std::string::npos);
  EXPECT_TRUE(log.has("rectiveErrorBlock"));
  // After a failed start nothing is running, so stopping has no error of its own to report.
  EXPECT_EQ(recorder->call("stopRecorder").kind(), Value::Kind::Null);

  // Now the output path is good and the input is not. The answer names the missing WAV file, and
  // no empty rec.mp3 may stay behind.
  MicrophoneSettings::setSource((dir / "nothing.wav").string());
  recorder->call("createMP3Recorder", {Value((dir / "rec.mp3").string())});
  const Value noFile = recorder->call("startRecorder");
  ASSERT_EQ(noFile.kind(), Value::Kind::String);
  EXPECT_NE(noFile.toString().find("nothing.wav"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "rec.mp3"));
}

TEST_F(RecorderContextTest, AFileThatCannotBeCompletedIsAnsweredAsAFailure) {
  // The device that is always full: every write fails.
  recorder->call("createMP3Recorder", {Value("/dev/full")});
  // Opening /dev/full succeeds, so the start has nothing to report. The error comes only with the
  // writing and has to be kept until stopRecorder can answer it.
  EXPECT_EQ(recorder->call("startRecorder").kind(), Value::Kind::Null);
  platform::RunLoop::main().advance(2000);
  const Value stop = recorder->call("stopRecorder");
  ASSERT_EQ(stop.kind(), Value::Kind::String);
  EXPECT_NE(stop.toString().find("cannot write /dev/full"), std::string::npos) << stop.toString();
  EXPECT_TRUE(fs::exists("/dev/full")) << "a device is never removed";
}

}  // namespace
}  // namespace kestrova::native
