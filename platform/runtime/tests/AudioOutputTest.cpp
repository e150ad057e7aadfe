// Choosing the output (null when asked or when no device opens, SDL's
// otherwise) and what played channels give the mixer, under the manual clock.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <SDL.h>

#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/AudioOutput.h"
#include "platform/runtime/Mp3Stream.h"
#include "platform/runtime/Sound.h"
#include "platform/runtime/tests/ToneMp3.h"

using namespace platform;

namespace {
// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class AudioOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { RunLoop::main().useManualClock(1000); }
  void TearDown() override {
    RunLoop::main().reset();  // drops the playing channels and with them their voices
    output().close();         // the next use chooses again, from the environment
  }
  static AudioOutput& output() { return AudioOutput::main(); }

  static std::shared_ptr<Sound> toneSound(int rate, int channels, double ms) {
    return soundOf(testing_mp3::toneMp3(rate, channels, ms));
  }
  static std::shared_ptr<Sound> soundOf(const std::vector<uint8_t>& mp3) {
    ByteArray bytes(std::vector<uint8_t>(mp3.begin(), mp3.end()));
    auto s = std::make_shared<Sound>();
    s->loadCompressedDataFromByteArray(bytes, bytes.length());
    return s;
  }
};
}  // namespace

TEST_F(AudioOutputTest, TheNullOutputIsChosenWhenAskedOrWhenNoDeviceOpens) {
  {
    ScopedEnv env(AudioOutput::ENV_NAME, "null");
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");  // a device would open, but null is asked for
    EXPECT_EQ(output().select(AudioOutput::Mode::Auto), AudioOutput::Kind::Null);
    EXPECT_EQ(output().nullReason(), "ANIMORA_AUDIO=null");
  }
  {
    ScopedEnv env(AudioOutput::ENV_NAME, nullptr);
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");  // SDL's audio cannot start
    std::vector<std::string> traced;
    auto old = setTraceSink([&](const std::string& line) { traced.push_back(line); });
    EXPECT_EQ(output().select(AudioOutput::Mode::Auto), AudioOutput::Kind::Null);
    setTraceSink(old);
    EXPECT_EQ(output().nullReason().rfind("audio unavailable: ", 0), 0u) << output().nullReason();
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_NE(traced[0].find("playing silently"), std::string::npos);
  }
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    EXPECT_EQ(output().select(AudioOutput::Mode::Null), AudioOutput::Kind::Null);  // asked in code
    EXPECT_TRUE(output().nullReason().empty());
  }
}

TEST_F(AudioOutputTest, UnderTheNullOutputChannelsAreTimedAndNothingIsMixed) {
  output().select(AudioOutput::Mode::Null);
  auto sound = toneSound(44100, 1, 500);
  int completes = 0;
  auto ch = sound->play(100, 0, nullptr);
  ch->on(SoundChannel::SOUND_COMPLETE, [&](Event&) { ++completes; });
  EXPECT_EQ(ch->voiceId(), 0u);
  EXPECT_EQ(output().mixer()->voiceCount(), 0u);
  RunLoop::main().advance(399);
  EXPECT_DOUBLE_EQ(ch->position(), 499);
  RunLoop::main().advance(1);
  EXPECT_EQ(completes, 1);
}

TEST_F(AudioOutputTest, ADeviceOpensWithTheAudioSubsystemAlone) {
  ScopedEnv env(AudioOutput::ENV_NAME, nullptr);
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");  // SDL's device without sound hardware
  ASSERT_EQ(output().select(AudioOutput::Mode::Auto), AudioOutput::Kind::Device) << output().nullReason();
  EXPECT_TRUE(output().takesVoices());
  auto sound = toneSound(48000, 2, 300);
  auto ch = sound->play(0, 0, nullptr);
  EXPECT_NE(ch->voiceId(), 0u);
  EXPECT_TRUE(output().mixer()->hasVoice(ch->voiceId()));
  // The device's thread may have played it out by now; it stays until the clock ends it.
  RunLoop::main().advance(300);
  EXPECT_FALSE(ch->isPlaying());
  EXPECT_EQ(output().mixer()->voiceCount(), 0u);
  output().close();
  EXPECT_EQ(output().kind(), AudioOutput::Kind::Device);  // chosen again on the next use
}

TEST_F(AudioOutputTest, PlayedChannelsMixAtTheirTransformFromTheirStart) {
  output().select(AudioOutput::Mode::Manual);
  auto mp3 = testing_mp3::toneMp3(48000, 1, 1000);
  auto sound = soundOf(mp3);
  SoundTransform half{0.5, -1};
  auto ch = sound->play(250, 0, &half);
  ASSERT_NE(ch->voiceId(), 0u);
  // What the bytes give from 250 ms in.
  Mp3Stream expected(std::make_shared<const std::vector<uint8_t>>(mp3), 11025);
  std::vector<int16_t> source(1000);
  ASSERT_EQ(expected.read(source.data(), 1000), 1000u);
  std::vector<int16_t> out(2 * 1000);
  output().mixer()->mix(out.data(), 1000);
  for (size_t i = 0; i < 1000; ++i) {
    float x = static_cast<float>(source[i]) * 0.5f;
    ASSERT_EQ(out[2 * i], static_cast<int16_t>(x + (x >= 0 ? 0.5f : -0.5f))) << i;
    ASSERT_EQ(out[2 * i + 1], 0) << i;  // panned fully left
  }

  // A second channel of the same sound plays beside the first.
  auto again = sound->play(250, 0, &half);
  EXPECT_EQ(output().mixer()->voiceCount(), 2u);
  ch->stop();
  EXPECT_FALSE(output().mixer()->hasVoice(ch->voiceId()));
  EXPECT_EQ(ch->voiceId(), 0u);
  EXPECT_EQ(output().mixer()->voiceCount(), 1u);
  // Completion on the clock removes the voice, whatever the mixer played.
  RunLoop::main().advance(750);
  EXPECT_FALSE(again->isPlaying());
  EXPECT_EQ(output().mixer()->voiceCount(), 0u);

  // A start at or past the end gives no voice; a channel dropped unheld loses its voice.
  EXPECT_EQ(sound->play(1000, 0, nullptr)->voiceId(), 0u);
  std::weak_ptr<SoundChannel> weak = sound->play(0, 3, nullptr);
  EXPECT_EQ(output().mixer()->voiceCount(), 1u);
  RunLoop::main().reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(output().mixer()->voiceCount(), 0u);
}

TEST_F(AudioOutputTest, AResetClosesTheDeviceAndStartsAFreshMixer) {
  ScopedEnv env(AudioOutput::ENV_NAME, nullptr);
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  ASSERT_EQ(output().select(AudioOutput::Mode::Auto), AudioOutput::Kind::Device) << output().nullReason();
  auto sound = toneSound(48000, 2, 300);
  auto ch = sound->play(0, 0, nullptr);
  const std::shared_ptr<AudioMixer> before = output().mixer();
  ASSERT_TRUE(before->hasVoice(ch->voiceId()));

  ProcessWide::resetAll();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the device and SDL's audio are closed";
  EXPECT_NE(output().mixer(), before);
  EXPECT_EQ(output().mixer()->voiceCount(), 0u);
  ScopedEnv silent(AudioOutput::ENV_NAME, "null");
  EXPECT_EQ(output().kind(), AudioOutput::Kind::Null) << "chosen again on the next use";
}
