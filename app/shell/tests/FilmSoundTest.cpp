// The film's sound mixed in process: the voice track made mono in both
// channels, the levels of the voice and the music when both play and when
// one plays alone, pieces cut from files shorter than they are, and files
// that hold no sound.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "ExportStage.h"
#include "app/shell/FilmSound.h"

namespace {

using kestrova::app::FilmSound;
using tarvine::Mp3ConcatParam;

class FilmSoundTest : public apptest::ExportStage {
 protected:
  // A stereo MP3 of `seconds`: a tone in the left channel and silence in the right.
  std::string leftTone(const std::string& name, double seconds) {
    const std::string out = work(name);
    EXPECT_EQ(kestrova::app::FFmpeg::run({"-y", "-filter_complex",
                                          "sine=frequency=880:sample_rate=44100[l];anullsrc=r=44100:cl=mono[r];"
                                          "[l][r]amerge=inputs=2",
                                          "-t", platform::Value::numberToString(seconds), "-c:a", "libmp3lame", out}),
              0);
    return out;
  }
  // Every frame of the sound, interleaved stereo.
  static std::vector<int16_t> readAll(FilmSound& sound) {
    std::vector<int16_t> all, block(2 * 1000);
    for (size_t n; (n = sound.read(block.data(), 1000)) > 0;) all.insert(all.end(), block.begin(), block.begin() + 2 * n);
    return all;
  }
  // The loudness (RMS, full scale 1) of one channel over [from, to) seconds.
  static double rms(const std::vector<int16_t>& frames, int channel, double from, double to) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = static_cast<size_t>(from * 44100); i < static_cast<size_t>(to * 44100) && 2 * i < frames.size(); ++i, ++n) {
      const double s = frames[2 * i + channel] / 32768.0;
      sum += s * s;
    }
    return n ? std::sqrt(sum / n) : 0;
  }
  // The loudness of a whole file's left channel, as it sounds alone.
  double fileLevel(const std::string& file) {
    Mp3ConcatParam alone;
    alone.appand(file, 0, 60);
    Mp3ConcatParam none;
    FilmSound music(none, alone);  // the music track keeps its channels and its level
    const auto frames = readAll(music);
    return rms(frames, 0, 0.1, frames.size() / 2 / 44100.0 - 0.1);
  }
};

TEST_F(FilmSoundTest, TheVoiceIsMadeMonoInBothChannelsAndKeepsItsLevelAlone) {
  const std::string tone = leftTone("left.mp3", 1);
  Mp3ConcatParam voice, none;
  voice.appand(tone, 0, 1);
  FilmSound sound(voice, none);
  const auto frames = readAll(sound);
  EXPECT_NEAR(frames.size() / 2.0, 44100, 50);
  for (size_t i = 0; i < frames.size(); i += 2) ASSERT_EQ(frames[i], frames[i + 1]) << i / 2;
  // The left channel's tone and the right's silence, averaged.
  EXPECT_NEAR(rms(frames, 0, 0.1, 0.9), fileLevel(tone) / 2, 0.01);
}

TEST_F(FilmSoundTest, VoiceAndMusicTogetherAreSummedAtTheirVolumesAndHalved) {
  const std::string voiceTone = makeMp3("voice.mp3", 1, 880, 2), musicTone = makeMp3("music.mp3", 1, 330, 2),
                    silence = makeMp3("silence.mp3", 1, 0, 2);
  Mp3ConcatParam voice, music;
  voice.appand(voiceTone, 0, 1);
  voice.appand(silence, 0, 1);
  music.appand(silence, 0, 1);
  music.appand(musicTone, 0, 1);
  FilmSound sound(voice, music);
  const auto frames = readAll(sound);
  EXPECT_NEAR(frames.size() / 2.0, 2 * 44100, 100);
  EXPECT_NEAR(rms(frames, 0, 0.1, 0.9), fileLevel(voiceTone) * 1.2 / 2, 0.01);
  EXPECT_NEAR(rms(frames, 1, 1.1, 1.9), fileLevel(musicTone) * 0.5 / 2, 0.01);
}

TEST_F(FilmSoundTest, APieceLongerThanItsFileGivesWhatTheFileHolds) {
  const std::string tone = makeMp3("short.mp3", 1, 440, 1);
  Mp3ConcatParam voice, none;
  voice.appand(tone, 0, 3);
  voice.appand(tone, 0, 0.5);
  FilmSound sound(voice, none);
  EXPECT_NEAR(readAll(sound).size() / 2.0, 1.5 * 44100, 100);
}

TEST_F(FilmSoundTest, AFileThatHoldsNoSoundIsNamedInTheFailure) {
  const std::string broken = work("broken.mp3"), missing = work("missing.mp3");
  std::ofstream(broken) << "not an mp3";
  for (const std::string& file : {broken, missing}) {
    SCOPED_TRACE(file);
    Mp3ConcatParam voice, none;
    voice.appand(file, 0, 1);
    FilmSound sound(voice, none);
    std::vector<int16_t> block(2 * 100);
    try {
      sound.read(block.data(), 100);
      ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
  }
}

}  // namespace
