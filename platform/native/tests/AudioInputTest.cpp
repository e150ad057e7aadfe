// The microphone's pieces: WAV files read into the recorder's format, the
// clocked stand-in inputs paced by the manual clock, the MP3 writer checked
// by decoding what it wrote, the level meter and the recorder's failures.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/core/Callable.h"
#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/native/AudioRecorder.h"
#include "platform/native/ClockedAudioInput.h"
#include "platform/native/LevelMeter.h"
#include "platform/native/MicrophoneSettings.h"
#include "platform/native/Mp3FileWriter.h"
#include "platform/native/ToneSource.h"
#include "platform/native/WavReader.h"
#include "platform/native/WavSource.h"
#include "platform/runtime/Mp3Stream.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::native;

// Builds a WAV file in memory: a 44-byte header with little-endian fields, then the data. The
// default declaredData is a marker meaning "use the real size"; another value goes into the data
// chunk's size field alone, so a case can claim more bytes than follow.
std::vector<uint8_t> wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                         const std::vector<uint8_t>& data, uint32_t declaredData = 0xFFFFFFFF) {
  std::vector<uint8_t> out;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag4 = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  tag4("RIFF");
  // 36 is what follows this field before the samples: 4 bytes for "WAVE", 24 for the fmt chunk
  // with its header, and 8 for the data chunk's header. The count uses the real data size even
  // when declaredData differs.
  put32(36 + static_cast<uint32_t>(data.size()));
  tag4("WAVE");
  tag4("fmt ");
  put32(16);
  put16(tag);
  put16(channels);
  put32(rate);
  put32(rate * channels * bits / 8);
  put16(static_cast<uint16_t>(channels * bits / 8));
  put16(bits);
  tag4("data");
  put32(declaredData == 0xFFFFFFFF ? static_cast<uint32_t>(data.size()) : declaredData);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Lays samples out low byte first, as PCM in a WAV file is stored: -200 is 0xFF38 and becomes
// 0x38, 0xFF.
std::vector<uint8_t> le16(std::initializer_list<int16_t> values) {
  std::vector<uint8_t> out;
  for (int16_t v : values) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  }
  return out;
}

// Amplitude of one frequency in the samples (Goertzel), 0 to 1.
double toneLevel(const std::vector<int16_t>& samples, double frequency) {
  // The level is divided by the sample count at the end, so an empty input has to leave here.
  if (samples.empty()) return 0;
  const double w = 2 * std::numbers::pi * frequency / 44100, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (int16_t x : samples) {
    const double s = x / 32768.0 + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  // The 2/N scaling makes a full-scale sine at this frequency read about 1 and a half-scale one
  // 0.5, which is what the tone tests expect. The max keeps a tiny negative rounding error out of
  // the square root.
  return 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / static_cast<double>(samples.size());
}

// Reads the whole file into a shared buffer and decodes it block by block, keeping the first
// channel. The result is empty when the stream does not open, so callers check the decoded length
// or level.
std::vector<int16_t> decodeMp3(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  platform::Mp3Stream stream(bytes);
  std::vector<int16_t> mono;
  if (!stream.ok()) return mono;
  // Leaves room for two interleaved samples per frame, so a stereo stream fits as well as a mono
  // one.
  std::vector<int16_t> block(4096 * 2);
  const int channels = stream.channels();
  for (;;) {
    const size_t frames = stream.read(block.data(), 4096);
    if (frames == 0) break;
    for (size_t i = 0; i < frames; ++i) mono.push_back(block[i * channels]);
  }
  return mono;
}

struct WavCase {
  const char* name;
  std::vector<uint8_t> bytes;
  bool readable;
  std::vector<int16_t> samples;  // checked when readable and not empty
};

// The expected samples follow from the conversion. Stereo averages each pair: (100 + 300) / 2 =
// 200. 8-bit sound is centred on 128 and scaled by 256: (192 - 128) * 256 = 16384. At 22050 Hz a
// midpoint is put after each sample, 0, 500, 1000, and the last one is repeated. Three bytes
// declared as 100 hold one whole 16-bit frame, so the odd byte is dropped.
TEST(WavReaderTest, ReadsPcmIntoMono16At44100AndRefusesTheRest) {
  const std::vector<WavCase> cases = {
      {"mono 16-bit", wav(1, 1, 44100, 16, le16({100, -200, 300})), true, {100, -200, 300}},
      {"stereo averaged", wav(1, 2, 44100, 16, le16({100, 300, -100, -300})), true, {200, -200}},
      {"8-bit unsigned", wav(1, 1, 44100, 8, {128, 192, 64}), true, {0, 16384, -16384}},
      {"22050 doubled", wav(1, 1, 22050, 16, le16({0, 1000})), true, {0, 500, 1000, 1000}},
      {"data past the end read as far as whole frames go", wav(1, 1, 44100, 16, {1, 0, 2}, 100), true, {1}},
      {"float refused", wav(3, 1, 44100, 32, le16({0, 0})), false, {}},
      {"12-bit refused", wav(1, 1, 44100, 12, le16({0})), false, {}},
      {"no channels refused", wav(1, 0, 44100, 16, le16({0})), false, {}},
      {"rate too low refused", wav(1, 1, 10, 16, le16({0})), false, {}},
      {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, {}},
      {"header only", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto samples = WavReader::read(c.bytes.data(), c.bytes.size());
    // Has to stop the test on a mismatch, because the samples are dereferenced below whenever the
    // case is marked readable.
    ASSERT_EQ(samples.has_value(), c.readable);
    if (c.readable) {
      EXPECT_EQ(*samples, c.samples);
    }
  }
}

TEST(WavReaderTest, RefusesASoundLongerThanTheLimitBeforeAllocating) {
  // A header that claims an hour of 1 kHz sound over a few bytes is read as
  // far as the bytes go; one that really holds too much is refused.
  std::vector<uint8_t> data(static_cast<size_t>(1000 * 2 * (WavReader::kMaxSeconds + 1)));
  auto bytes = wav(1, 1, 1000, 16, data);
  EXPECT_FALSE(WavReader::read(bytes.data(), bytes.size()).has_value());
}

// Gives every test an output folder named after it and emptied before it runs, so a file left by
// an earlier run cannot satisfy a check.
class MicrophoneTest : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    dir = fs::path(ANIMORA_TEST_OUTPUT_DIR) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  fs::path dir;
};

// Copies each delivered block to the end of one vector, so the sender's buffer need not outlive
// the call.
struct Collector : PcmReceiver {
  void receive(const int16_t* s, size_t n) override { samples.insert(samples.end(), s, s + n); }
  std::vector<int16_t> samples;
};

// Delivery follows the manual clock: 500 ms is 22050 samples. After 505 ms the exact figure is
// 22270.5, and the half sample is dropped. The last 5 ms fall between two deliveries, so stop()
// itself has to hand them over before it returns.
TEST_F(MicrophoneTest, AClockedToneDeliversExactlyTheSamplesOfTheTimeThatPassed) {
  auto input = std::make_shared<ClockedAudioInput>(std::make_unique<ToneSource>(1000));
  Collector collector;
  ASSERT_EQ(input->start(collector), "");
  platform::RunLoop::main().advance(500);
  EXPECT_EQ(collector.samples.size(), 22050u);
  platform::RunLoop::main().advance(5);  // between two deliveries: stop takes them
  input->stop();
  EXPECT_EQ(collector.samples.size(), 22270u);
  EXPECT_NEAR(toneLevel(collector.samples, 1000), 0.5, 0.01);
  platform::RunLoop::main().advance(100);
  EXPECT_EQ(collector.samples.size(), 22270u) << "nothing arrives after stop";
}

TEST_F(MicrophoneTest, AWavSourcePlaysOnceThenSilence) {
  WavSource source({1, 2, 3});
  // Prefilled with 9 so that the zeros at the end prove fill() wrote silence instead of leaving
  // the buffer alone. The second call must go on from 3, where the first one ended.
  std::vector<int16_t> out(5, 9);
  source.fill(out.data(), 2);
  source.fill(out.data() + 2, 3);
  EXPECT_EQ(out, (std::vector<int16_t>{1, 2, 3, 0, 0}));
}

TEST_F(MicrophoneTest, SourceAndPermissionSettingsAcceptTheirTextsOnly) {
  // These are the defaults, so the check holds only if settings made by other tests do not carry
  // over into this one.
  EXPECT_EQ(MicrophoneSettings::source(), "device");
  EXPECT_EQ(MicrophoneSettings::permission(), MicrophoneSettings::Permission::Granted);
  for (const char* good : {"device", "tone:440", "tone:12.5", "file:/x/y", "/a/b.wav"}) {
    SCOPED_TRACE(good);
    EXPECT_NO_THROW(MicrophoneSettings::setSource(good));
    EXPECT_EQ(MicrophoneSettings::source(), good);
  }
  for (const char* bad : {"", "tone:", "tone:abc", "tone:-5", "tone:30000", "file:", "mic", "x.mp3"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(MicrophoneSettings::setSource(bad), std::invalid_argument);
  }
  MicrophoneSettings::setPermission("undetermined");
  EXPECT_EQ(MicrophoneSettings::permission(), MicrophoneSettings::Permission::Undetermined);
  EXPECT_THROW(MicrophoneSettings::setPermission("maybe"), std::invalid_argument);
}

TEST_F(MicrophoneTest, TheWriterEncodesMonoMp3ThatDecodesToTheTone) {
  Mp3FileWriter writer;
  writer.setFilePath((dir / "tone.mp3").string());
  ASSERT_EQ(writer.createFile(), "");
  ToneSource tone(440);
  // 100 ms a block, 20 blocks making 88200 samples. 4410 is not a multiple of the 1152 samples in
  // an MP3 frame at this rate, so what is left of one block has to be carried into the next.
  std::vector<int16_t> block(4410);
  for (int i = 0; i < 20; ++i) {  // 2 s
    tone.fill(block.data(), block.size());
    writer.write(block.data(), block.size());
  }
  ASSERT_EQ(writer.completeFile(), "");
  // Counts the samples handed to the writer. The decoded length below is compared with a tolerance
  // instead, because MP3 encoding pads the ends.
  EXPECT_EQ(writer.samplesWritten(), 88200u);
  auto decoded = decodeMp3(dir / "tone.mp3");
  EXPECT_NEAR(static_cast<double>(decoded.size()) / 44100, 2.0, 0.1);
  // The second from 0.5 s to 1.5 s, away from the encoder's padding and the tone's start and end.
  std::vector<int16_t> middle(decoded.begin() + 22050, decoded.begin() + 66150);
  EXPECT_NEAR(toneLevel(middle, 440), 0.5, 0.05);
  // 32 kbit/s for 2 s is about 8 KB.
  EXPECT_NEAR(static_cast<double>(fs::file_size(dir / "tone.mp3")), 8000, 1500);
}

// Uses one writer twice on the same path. The first recording lasts 2 s and the second 0.1 s, a
// twentieth, so the size can fall below a quarter only if createFile() discards the old contents
// instead of appending or overwriting in place.
TEST_F(MicrophoneTest, ASecondRecordingReplacesTheFirstFile) {
  Mp3FileWriter writer;
  writer.setFilePath((dir / "again.mp3").string());
  std::vector<int16_t> block(44100, 1000);
  ASSERT_EQ(writer.createFile(), "");
  writer.write(block.data(), block.size());
  writer.write(block.data(), block.size());
  ASSERT_EQ(writer.completeFile(), "");
  const auto first = fs::file_size(dir / "again.mp3");
  ASSERT_EQ(writer.createFile(), "");
  writer.write(block.data(), 4410);
  ASSERT_EQ(writer.completeFile(), "");
  EXPECT_LT(fs::file_size(dir / "again.mp3"), first / 4);
}

// Records what the recorder and the meter report. Each level update is reduced to one volume, so a
// test can look at the latest reading.
class RecorderProbe : public std::enable_shared_from_this<RecorderProbe> {
 public:
  void onStopped() { ++stopped; }
  void onError(const std::string& e) { errors.push_back(e); }
  void onLevels(const std::vector<LevelMeter::State>& states) { volumes.push_back(LevelMeter::volume(states)); }
  int stopped = 0;
  std::vector<std::string> errors;
  std::vector<double> volumes;
};

// Wires a recorder to a fresh MP3 writer and to the probe's stopped and error callbacks. The
// callbacks are bound through the probe's raw pointer, and the tests keep the probe while they use
// the recorder. The rate set here is the working one; the failure test overrides it afterwards.
std::shared_ptr<AudioRecorder> makeRecorder(const fs::path& file, const std::shared_ptr<RecorderProbe>& probe) {
  auto writer = std::make_shared<Mp3FileWriter>();
  writer->setFilePath(file.string());
  auto recorder = std::make_shared<AudioRecorder>();
  recorder->setFileWriter(writer);
  recorder->setSampleRate(44100);
  recorder->setStoppedCallback(platform::callable_mp(probe.get(), &RecorderProbe::onStopped));
  recorder->setErrorCallback(platform::callable_mp(probe.get(), &RecorderProbe::onError));
  return recorder;
}

TEST_F(MicrophoneTest, TheRecorderRecordsTheSettingsSourceForTheTimeThatPassedAndMetersIt) {
  MicrophoneSettings::setSource("tone:660");
  auto probe = std::make_shared<RecorderProbe>();
  auto recorder = makeRecorder(dir / "rec.mp3", probe);
  auto meter = std::make_shared<LevelMeter>();
  meter->setAction(platform::callable_mp(probe.get(), &RecorderProbe::onLevels));
  ASSERT_TRUE(recorder->startRecording());
  recorder->attachMeter(meter);
  platform::RunLoop::main().advance(1500);
  recorder->stopRecording();
  recorder->detachMeter();
  EXPECT_EQ(probe->stopped, 1);
  EXPECT_TRUE(probe->errors.empty());
  ASSERT_FALSE(probe->volumes.empty());
  // The tone peaks at 0.5, so its RMS is 0.5 / 1.414, about 0.354.
  EXPECT_NEAR(probe->volumes.back(), 0.5 / std::sqrt(2.0), 0.02);  // a sine's RMS
  auto decoded = decodeMp3(dir / "rec.mp3");
  EXPECT_NEAR(static_cast<double>(decoded.size()) / 44100, 1.5, 0.08);
  // Measures the second from 0.25 s to 1.25 s, clear of both ends of the recording. The bound is
  // below 0.5 to allow for loss in encoding.
  EXPECT_GT(toneLevel(std::vector<int16_t>(decoded.begin() + 11025, decoded.begin() + 55125), 660), 0.4);
  recorder->stopRecording();  // not recording: nothing
  EXPECT_EQ(probe->stopped, 1);
}

// Each case breaks a different part of starting: creating the output file, opening the source, and
// accepting the sample rate. All of them must end the same way, with one error, no recording and
// no file.
TEST_F(MicrophoneTest, FailuresReachTheErrorCallbackAndLeaveNoFile) {
  struct Case {
    const char* name;
    std::string source;
    fs::path file;
    int rate;
  };
  const std::vector<Case> cases = {
      {"unwritable folder", "tone:440", dir / "missing" / "rec.mp3", 44100},
      {"unreadable WAV", (dir / "none.wav").string(), dir / "rec1.mp3", 44100},
      {"wrong rate", "tone:440", dir / "rec2.mp3", 8000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MicrophoneSettings::setSource(c.source);
    auto probe = std::make_shared<RecorderProbe>();
    auto recorder = makeRecorder(c.file, probe);
    recorder->setSampleRate(c.rate);
    EXPECT_FALSE(recorder->startRecording());
    EXPECT_FALSE(recorder->isRecording());
    // The clock is not advanced after startRecording(), so the error has to arrive before that
    // call returns.
    ASSERT_EQ(probe->errors.size(), 1u);
    EXPECT_EQ(recorder->lastError(), probe->errors[0]);
    EXPECT_FALSE(fs::exists(c.file));
    // Stopping after a failed start must stay silent: the stopped callback belongs to recordings
    // that began.
    recorder->stopRecording();
    EXPECT_EQ(probe->stopped, 0);
  }
}

TEST_F(MicrophoneTest, AWavFileIsRecordedAtTheClocksPace) {
  std::vector<uint8_t> data;
  ToneSource tone(880);
  std::vector<int16_t> samples(44100);
  tone.fill(samples.data(), samples.size());
  for (int16_t s : samples) {
    data.push_back(static_cast<uint8_t>(s));
    data.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  }
  auto bytes = wav(1, 1, 44100, 16, data);
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the recorder opens it.
  std::ofstream(dir / "voice.wav", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  MicrophoneSettings::setSource("file:" + (dir / "voice.wav").string());
  auto probe = std::make_shared<RecorderProbe>();
  auto recorder = makeRecorder(dir / "rec.mp3", probe);
  ASSERT_TRUE(recorder->startRecording());
  platform::RunLoop::main().advance(2000);  // the file's second, then silence
  recorder->stopRecording();
  auto decoded = decodeMp3(dir / "rec.mp3");
  // Stops the test on a short decode. The least it accepts, 1.92 s, is 84672 samples, which still
  // covers the last slice's end at 83790.
  ASSERT_NEAR(static_cast<double>(decoded.size()) / 44100, 2.0, 0.08);
  // The tone is measured from 0.1 s to 0.9 s and the silence from 1.2 s to 1.9 s. The gap keeps
  // the change at 1 s, which the codec smears, out of both.
  EXPECT_GT(toneLevel(std::vector<int16_t>(decoded.begin() + 4410, decoded.begin() + 39690), 880), 0.4);
  EXPECT_LT(toneLevel(std::vector<int16_t>(decoded.begin() + 52920, decoded.begin() + 83790), 880), 0.02);
}

}  // namespace
