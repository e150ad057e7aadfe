/*
 * Keeps a voice-over and a music track, each as a sound plus the channel that plays it. play()
 * starts the voice-over straight from the store's bytes, while the music goes through the load
 * helper and starts in onGetBgMusic() once its bytes arrive. mCurrentBgMusicId joins the two
 * halves: an answer for a different id, or one that comes after stop() cleared it, is dropped. The
 * completion handlers resume a voice-over that ended early and repeat the music.
 */
#include "engine/assets/AudioPlayer.h"

#include <cmath>

#include "engine/assets/ResUtils.h"
#include "platform/runtime/NativeApplication.h"

namespace sound {

using platform::Value;

std::shared_ptr<AudioPlayer> AudioPlayer::create(tarvine::AssetManagerRef assetsManager) {
  auto player = std::make_shared<AudioPlayer>(Key(), std::move(assetsManager));
  // Bound once the player is shared.
  platform::Callable<void(const std::string&, const platform::ByteArrayRef&)> answer =
      platform::callable_mp(player, &AudioPlayer::onGetBgMusic);
  player->onGetBgMusic_ = Value::function(
      [answer](const platform::ValueList& args) {
        if (args.size() >= 2) answer(args[0].toString(), args[1].bytes());
        return Value();
      },
      "onGetBgMusic");
  auto app = platform::NativeApplication::nativeApplication();
  app->addEventListener(platform::NativeApplication::ACTIVATE,
                        platform::callable_mp(player, &AudioPlayer::onHandleActivate));
  app->addEventListener(platform::NativeApplication::DEACTIVATE,
                        platform::callable_mp(player, &AudioPlayer::onHandleDeactivate));
  return player;
}

AudioPlayer::AudioPlayer(Key, tarvine::AssetManagerRef assetsManager)
    : mAssetsManageer(std::move(assetsManager)),
      mLoadHelper(std::make_unique<tarvine::AudioLoadHelper>(mAssetsManageer)) {}

AudioPlayer::~AudioPlayer() {
  // The channels may outlive the player; their listeners are bound to it.
  if (mDubChannel) mDubChannel->stop();
  if (mBgMusicChannel) mBgMusicChannel->stop();
}

void AudioPlayer::onHandleActivate(platform::Event&) {
  silent(false);
}

void AudioPlayer::onHandleDeactivate(platform::Event&) {
  silent(true);
}

std::string AudioPlayer::getFullDubName(const std::string& id) const {
  return tarvine::ResUtils::getDubFullName(id, tarvine::ResUtils::DEFAULT_RATE);
}

platform::Listener AudioPlayer::dubListener() {
  return platform::callable_mp(this, &AudioPlayer::onComplete);
}

platform::Listener AudioPlayer::bgMusicListener() {
  return platform::callable_mp(this, &AudioPlayer::onBgMusicComplete);
}

void AudioPlayer::setDub(const std::string& dub) {
  if (dub.empty() || dub == mDubId) return;
  mDubId = dub;
  createSound();
}

void AudioPlayer::setBgMusic(const std::string& id) {
  mBgMusicId = id;
}

// The listener comes off before the stop, so this channel's completion can no longer reach a
// handler that would start playback again. The reference lets the reset clear the caller's own
// member.
void AudioPlayer::stopChannel(std::shared_ptr<platform::SoundChannel>& channel,
                              const platform::Listener& listener) {
  if (!channel) return;
  channel->removeEventListener(platform::SoundChannel::SOUND_COMPLETE, listener);
  channel->stop();
  channel.reset();
}

void AudioPlayer::createSound() {
  platform::ByteArrayRef bytes =
      mAssetsManageer ? mAssetsManageer->getSoundByteArray(getFullDubName(mDubId)) : nullptr;
  // Without bytes for the new id the old voice-over must not go on standing in for it.
  stopChannel(mDubChannel, dubListener());
  if (!bytes) {
    // mDubId stays set while mDub is null, which is what makes play() try createSound() again once
    // the store may have the bytes.
    mDub.reset();
    return;
  }
  // The store hands out these bytes and they may have been read before, so reading starts again
  // from 0.
  bytes->setPosition(0);
  auto s = std::make_shared<platform::Sound>();
  s->loadCompressedDataFromByteArray(*bytes, bytes->length());
  mDub = s;
}

void AudioPlayer::play(double start) {
  if (mSilent) return;
  if (!mDub && !mDubId.empty()) createSound();
  // Start is in seconds and length() in milliseconds: a start of 2.5 becomes 2500 and plays only
  // if the voice-over is longer than that.
  if (mDub && start * 1000 < mDub->length()) {
    // Must come before playBgMusic() below, because it clears the current music id that
    // playBgMusic() sets.
    stop();
    mDubChannel = mDub->play(start * 1000, 0, &mDubTransform);
    mDubChannel->addEventListener(platform::SoundChannel::SOUND_COMPLETE, dubListener());
  }
  playBgMusic("", start, true);
}

void AudioPlayer::onComplete(platform::Event&) {
  if (!mDub || !mDubChannel) return;
  // A channel that ends more than 100 ms short of the sound's length is resumed 100 ms further on:
  // with a length of 60000 and a position of 42000 it continues at 42100. The step keeps it from
  // restarting at the very point where it ended. Closer to the end, the voice-over counts as
  // finished.
  if (mDub->length() - mDubChannel->position() > 100) {
    double position = mDubChannel->position();
    mDubChannel->removeEventListener(platform::SoundChannel::SOUND_COMPLETE, dubListener());
    mDubChannel = mDub->play(position + 100, 0, &mDubTransform);
    mDubChannel->addEventListener(platform::SoundChannel::SOUND_COMPLETE, dubListener());
  }
}

void AudioPlayer::playBgMusic(const std::string& id, double start, bool loop) {
  mCurrentBgMusicId = id.empty() ? mBgMusicId : id;
  if (mCurrentBgMusicId.empty()) return;
  if (mBgMusicChannel) mBgMusicChannel->stop();
  // Loop and start must be stored before the helper is asked: when the bytes are held it answers
  // within this call, and onGetBgMusic() reads the start.
  mCurrentBgMusicLoop = loop;
  mCurrentBgMusicStart = start;
  if (mLoadHelper)
    mLoadHelper->getBgMusicBytes(mCurrentBgMusicId, tarvine::ResUtils::DEFAULT_RATE, onGetBgMusic_);
}

void AudioPlayer::onGetBgMusic(const std::string& id, const platform::ByteArrayRef& bytes) {
  // Null bytes come from progress reports made before the sound was stored; a later report can
  // still bring them.
  if (id != mCurrentBgMusicId || !bytes) return;
  if (mBgMusicChannel) mBgMusicChannel->stop();
  bytes->setPosition(0);
  auto music = std::make_shared<platform::Sound>();
  music->loadCompressedDataFromByteArray(*bytes, bytes->length());
  mBgMusic = music;
  auto length = static_cast<int64_t>(music->length());
  if (length <= 0) return;  // nothing decodable to play (and no offset modulo 0)
  // The music repeats along film time, so a start beyond its length wraps round: 130 s into a
  // 50000 ms music gives 130000 % 50000 = 30000.
  int64_t offset = static_cast<int64_t>(mCurrentBgMusicStart * 1000) % length;
  // The remainder keeps the sign of the start: -20 s gives -20000, which becomes 30000 for a 50000
  // ms music.
  if (offset < 0) offset += length;
  // From offset 0 the channel gets a loop count of 1000. From another offset it gets 0, and
  // onBgMusicComplete() begins the next round at the start of the music.
  mBgMusicChannel = music->play(static_cast<double>(offset), offset == 0 ? 1000 : 0, &mBgMusicTransform);
  mBgMusicChannel->addEventListener(platform::SoundChannel::SOUND_COMPLETE, bgMusicListener());
}

void AudioPlayer::onBgMusicComplete(platform::Event&) {
  if (!mCurrentBgMusicLoop || !mBgMusic || mBgMusic->length() <= 0) return;
  mBgMusicChannel = mBgMusic->play(0, 0, &mBgMusicTransform);
  mBgMusicChannel->addEventListener(platform::SoundChannel::SOUND_COMPLETE, bgMusicListener());
}

// mDubId and mBgMusicId are kept, so a later play() can start both tracks again.
void AudioPlayer::stop() {
  stopChannel(mDubChannel, dubListener());
  stopChannel(mBgMusicChannel, bgMusicListener());
  mCurrentBgMusicId.clear();
}

void AudioPlayer::silent(bool on) {
  mSilent = on;
  if (on) stop();
}

// createSound() and playBgMusic() test for the released store and helper, so they may still be
// called after this.
void AudioPlayer::dispose() {
  stop();
  mCurrentBgMusicId.clear();
  mBgMusicId.clear();
  mDubId.clear();
  mBgMusic.reset();
  mDub.reset();
  mLoadHelper.reset();
  mAssetsManageer.reset();
}

}  // namespace sound
