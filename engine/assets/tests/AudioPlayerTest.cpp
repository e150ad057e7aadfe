// The film's voice-over and music against film time, under the manual clock.

#include <gtest/gtest.h>

#include "engine/assets/AudioPlayer.h"
#include "engine/assets/ResUtils.h"
#include "engine/assets/tests/AssetsTestSupport.h"

using platform::ByteArray;
using platform::RunLoop;
using platform::Value;
namespace sg = samplegen;

namespace {
class AudioPlayerTest : public assets_test::MaterialFixture {
 protected:
  void SetUp() override {
    // The base goes first: it creates the store and points the configuration at the test server,
    // which the queueing below relies on.
    MaterialFixture::SetUp();
    // The voice-over is queued by the film document before playing.
    dubName = tarvine::ResUtils::getDubFullName(sg::VOICE_OVER_ID);
    // The explicit name makes the bytes land under dubName, where the lookup after the load
    // expects them.
    assets->enqueue(
        Value::map({{"name", Value(dubName)},
                    {"url", Value(tarvine::ResUtils::getDubUrl(sg::FILM_ID, sg::VOICE_OVER_ID))}}));
    bool loaded = false;
    assets->loadQueue([&](double r) { loaded = loaded || r == 1; });
    ASSERT_TRUE(advanceUntil([&] { return loaded; }));
    auto bytes = assets->getSoundByteArray(dubName);
    ASSERT_TRUE(bytes);
    // The length is in milliseconds, the same unit as a channel's position, so the tests can add
    // and subtract the two.
    dubLength = platform::Sound::mp3Length(bytes->data(), bytes->length());
    player = sound::AudioPlayer::create(assets);
  }
  void TearDown() override {
    // The player goes before the base disposes of the store it was created with.
    player.reset();
    MaterialFixture::TearDown();
  }
  // Loads the music into the store (as a first play would).
  double holdMusic() {
    bool got = false;
    tarvine::AudioLoadHelper(assets).getBgMusicBytes(sg::MUSIC_ID, "0600",
                                                     Value::function([&](const platform::ValueList& a) {
                                                       // The second argument carries the bytes once they
                                                       // are there. The flag is captured by reference,
                                                       // which works because this method waits for the
                                                       // answer before it returns.
                                                       got = got || a[1].isBytes();
                                                       return Value();
                                                     }));
    EXPECT_TRUE(advanceUntil([&] { return got; }));
    auto bytes = assets->getSoundByteArray(sg::MUSIC_ID);
    return platform::Sound::mp3Length(bytes->data(), bytes->length());
  }

  std::string dubName;
  double dubLength = 0;
  std::shared_ptr<sound::AudioPlayer> player;
};
}  // namespace

TEST_F(AudioPlayerTest, VoiceOverAndMusicPlayFromTheFilmTime) {
  double musicLength = holdMusic();
  // Both sounds must outlast the positions checked below, up to 450 ms; otherwise a channel could
  // have ended before it is looked at.
  ASSERT_GT(musicLength, 1000);
  ASSERT_GT(dubLength, 500);
  player->setDub(sg::VOICE_OVER_ID);
  player->setBgMusic(sg::MUSIC_ID);
  EXPECT_EQ(player->dubName(), sg::VOICE_OVER_ID);
  // Film time is in seconds and positions in milliseconds, so 0.25 puts both channels at 250.
  player->play(0.25);
  ASSERT_TRUE(player->dubChannel());
  ASSERT_TRUE(player->bgMusicChannel());  // held bytes: at once
  EXPECT_DOUBLE_EQ(player->dubChannel()->position(), 250);
  EXPECT_DOUBLE_EQ(player->bgMusicChannel()->position(), 250);
  EXPECT_DOUBLE_EQ(player->dubChannel()->soundTransform.volume, 1.0);
  EXPECT_DOUBLE_EQ(player->bgMusicChannel()->soundTransform.volume, 0.5);
  RunLoop::main().advance(200);
  EXPECT_DOUBLE_EQ(player->dubChannel()->position(), 450);
  EXPECT_DOUBLE_EQ(player->bgMusicChannel()->position(), 450);

  // The music started mid-way finishes its pass, then restarts from 0 pass by pass.
  auto firstPass = player->bgMusicChannel();
  // The music stands at 450, so this step brings it exactly to its end, and the next pass begins
  // on a new channel at 0.
  RunLoop::main().advance(musicLength - 450);
  EXPECT_FALSE(firstPass->isPlaying());
  ASSERT_NE(player->bgMusicChannel(), firstPass);
  EXPECT_DOUBLE_EQ(player->bgMusicChannel()->position(), 0);
  RunLoop::main().advance(100);
  EXPECT_DOUBLE_EQ(player->bgMusicChannel()->position(), 100);
  EXPECT_FALSE(player->dubChannel()->isPlaying());  // the voice-over ended
}

TEST_F(AudioPlayerTest, MusicFromTheStartRepeatsWithoutRestarting) {
  double musicLength = holdMusic();
  player->setBgMusic(sg::MUSIC_ID);
  player->play(0);
  auto channel = player->bgMusicChannel();
  ASSERT_TRUE(channel);
  // Two whole passes plus 300 ms leave the same channel 300 ms into its third pass. Unlike a start
  // mid-way, a start at 0 needs no new channel for each pass.
  RunLoop::main().advance(musicLength * 2 + 300);
  EXPECT_EQ(player->bgMusicChannel(), channel);
  EXPECT_NEAR(channel->position(), 300, 1e-6);
}

TEST_F(AudioPlayerTest, AFilmTimePastTheVoiceOverStartsOnlyTheMusic) {
  double musicLength = holdMusic();
  player->setDub(sg::VOICE_OVER_ID);
  player->setBgMusic(sg::MUSIC_ID);
  // 1.2 s past the end of the voice-over. With a voice-over of 2000 ms this gives 3.2 s.
  double start = (dubLength + 1200) / 1000;
  player->play(start);
  EXPECT_FALSE(player->dubChannel());
  ASSERT_TRUE(player->bgMusicChannel());
  // Music started beyond its length wraps round, in whole milliseconds: 3200 ms into music of 3000
  // ms would start at 200.
  int64_t expected = static_cast<int64_t>(start * 1000) % static_cast<int64_t>(musicLength);
  EXPECT_DOUBLE_EQ(player->bgMusicChannel()->position(), static_cast<double>(expected));
}

TEST_F(AudioPlayerTest, MusicNotYetHeldIsFetchedAndLateAnswersAreIgnored) {
  player->setBgMusic(sg::MUSIC_ID);
  player->play(0);
  // The bytes are not in the store yet, so play() returns without a channel and the music starts
  // when they arrive.
  EXPECT_FALSE(player->bgMusicChannel());
  ASSERT_TRUE(advanceUntil([&] { return player->bgMusicChannel() != nullptr; }));
  EXPECT_EQ(player->currentBgMusicId(), sg::MUSIC_ID);

  // A fresh store: the music must be fetched again, and stop() comes first.
  player->dispose();
  auto other = std::make_shared<tarvine::AssetManager>();
  auto second = sound::AudioPlayer::create(other);
  second->playBgMusic(sg::MUSIC_ID, 0, true);
  // Called while the fetch is still pending, so the answer must find that the music is no longer
  // wanted.
  second->stop();
  // The bytes have to arrive first; without this wait, the missing channel below would prove
  // nothing.
  ASSERT_TRUE(advanceUntil([&] { return other->getSoundByteArray(sg::MUSIC_ID) != nullptr; }));
  RunLoop::main().advance(100);
  EXPECT_FALSE(second->bgMusicChannel());
  // The fixture disposes only of its own store, so this one is ended here.
  other->dispose();
}

TEST_F(AudioPlayerTest, AVoiceOverStoppedEarlyResumesJustAfterWhereItStopped) {
  player->setDub(sg::VOICE_OVER_ID);
  player->play(0);
  RunLoop::main().advance(300);
  auto early = player->dubChannel();
  // Sends the completion event by hand while the sound is still at 300 ms, as if the channel had
  // broken off. The player answers with a new channel 100 ms further on, at 400.
  early->dispatchEventWith(platform::SoundChannel::SOUND_COMPLETE);
  ASSERT_NE(player->dubChannel(), early);
  EXPECT_DOUBLE_EQ(player->dubChannel()->position(), 400);
  // Within 100 ms of the end it simply ends.
  RunLoop::main().advance(dubLength - 450);
  auto nearEnd = player->dubChannel();
  nearEnd->dispatchEventWith(platform::SoundChannel::SOUND_COMPLETE);
  EXPECT_EQ(player->dubChannel(), nearEnd);
}

TEST_F(AudioPlayerTest, AVoiceOverWithoutBytesReplacesTheOldOne) {
  player->setDub(sg::VOICE_OVER_ID);
  ASSERT_TRUE(player->dub());
  player->setDub(sg::VOICE_OVER_ID);  // unchanged: nothing happens
  // An empty id is ignored too: the name stays, and the play() below still has a voice-over.
  player->setDub("");
  EXPECT_EQ(player->dubName(), sg::VOICE_OVER_ID);
  player->play(0);
  ASSERT_TRUE(player->dubChannel());
  // An id without bytes, unlike an empty one, drops the old voice-over and its running channel, so
  // the wrong speech cannot go on.
  player->setDub("A00000000000000000099");  // not held
  EXPECT_FALSE(player->dub());
  EXPECT_FALSE(player->dubChannel());
  player->play(0);
  EXPECT_FALSE(player->dubChannel());
}

TEST_F(AudioPlayerTest, MutedWhileInTheBackground) {
  // With the bytes already held, music would start at once, so a missing channel below is due to
  // the muting and not to a pending fetch.
  holdMusic();
  player->setDub(sg::VOICE_OVER_ID);
  player->setBgMusic(sg::MUSIC_ID);
  player->play(0);
  auto app = platform::NativeApplication::nativeApplication();
  app->deactivate();
  EXPECT_TRUE(player->isSilent());
  EXPECT_FALSE(player->dubChannel());
  EXPECT_FALSE(player->bgMusicChannel());
  // While silent, play() starts nothing, and the request is not kept for later: activating again
  // brings no channel back.
  player->play(0);
  EXPECT_FALSE(player->dubChannel());
  app->activate();
  EXPECT_FALSE(player->isSilent());
  EXPECT_FALSE(player->dubChannel());  // nothing resumes by itself
  // Only a new play() after activation brings the sound back.
  player->play(0.1);
  EXPECT_TRUE(player->dubChannel());
  player.reset();
  app->deactivate();  // a destroyed player hears nothing
  app->activate();
}

TEST_F(AudioPlayerTest, MusicThatHoldsNoSoundStaysSilent) {
  // The store holds bytes for this id, so no fetch is needed, but they contain no MP3 frames;
  // playing them must end quietly without a channel.
  assets->addSoundByteArray("300000000000000000009", ByteArray::fromString("no frames here"));
  player->playBgMusic("300000000000000000009", 3, true);
  RunLoop::main().advance(100);
  EXPECT_FALSE(player->bgMusicChannel());
}
