#include "engine/assets/AudioPlayer.h"

#include <cmath>

#include "engine/assets/ResUtils.h"
#include "platform/runtime/NativeApplication.h"

namespace sound {

using platform::Value;

AudioPlayer::AudioPlayer(tarvine::AssetManagerRef assetsManager)
    : mAssetsManageer(std::move(assetsManager)),
      mLoadHelper(std::make_unique<tarvine::AudioLoadHelper>(mAssetsManageer)) {
  std::weak_ptr<int> alive = mAlive;
  mOnGetBgMusic = Value::function(
      [this, alive](const platform::ValueList& args) {
        if (!alive.expired() && args.size() >= 2) onGetBgMusic(args[0].toString(), args[1].bytes());
        return Value();
      },
      "onGetBgMusic");
  auto app = platform::NativeApplication::nativeApplication();
  mActivate = app->on(platform::NativeApplication::ACTIVATE, [this](platform::Event&) { silent(false); });
  mDeactivate = app->on(platform::NativeApplication::DEACTIVATE, [this](platform::Event&) { silent(true); });
}

AudioPlayer::~AudioPlayer() {
  stop();
  auto app = platform::NativeApplication::nativeApplication();
  app->removeEventListener(platform::NativeApplication::ACTIVATE, mActivate);
  app->removeEventListener(platform::NativeApplication::DEACTIVATE, mDeactivate);
}

std::string AudioPlayer::getFullDubName(const std::string& id) const {
  return tarvine::ResUtils::getDubFullName(id, tarvine::ResUtils::DEFAULT_RATE);
}

void AudioPlayer::setDub(const std::string& dub) {
  if (dub.empty() || dub == mDubId) return;
  mDubId = dub;
  createSound();
}

void AudioPlayer::setBgMusic(const std::string& id) {
  mBgMusicId = id;
}

void AudioPlayer::stopChannel(std::shared_ptr<platform::SoundChannel>& channel,
                              platform::Listener& listener) {
  if (!channel) return;
  if (listener) channel->removeEventListener(platform::SoundChannel::SOUND_COMPLETE, listener);
  listener.reset();
  channel->stop();
  channel.reset();
}

void AudioPlayer::createSound() {
  platform::ByteArrayRef bytes =
      mAssetsManageer ? mAssetsManageer->getSoundByteArray(getFullDubName(mDubId)) : nullptr;
  // Without bytes for the new id the old voice-over must not go on standing in for it.
  stopChannel(mDubChannel, mDubListener);
  if (!bytes) {
    mDub.reset();
    return;
  }
  bytes->setPosition(0);
  auto s = std::make_shared<platform::Sound>();
  s->loadCompressedDataFromByteArray(*bytes, bytes->length());
  mDub = s;
}

void AudioPlayer::listenDub() {
  mDubListener =
      mDubChannel->on(platform::SoundChannel::SOUND_COMPLETE, [this](platform::Event&) { onComplete(); });
}

void AudioPlayer::listenBgMusic() {
  std::weak_ptr<int> alive = mAlive;
  mBgMusicListener =
      mBgMusicChannel->on(platform::SoundChannel::SOUND_COMPLETE, [this, alive](platform::Event&) {
        if (!alive.expired()) onBgMusicComplete();
      });
}

void AudioPlayer::play(double start) {
  if (mSilent) return;
  if (!mDub && !mDubId.empty()) createSound();
  if (mDub && start * 1000 < mDub->length()) {
    stop();
    mDubChannel = mDub->play(start * 1000, 0, &mDubTransform);
    listenDub();
  }
  playBgMusic("", start, true);
}

void AudioPlayer::onComplete() {
  platform::Listener running = mDubListener;  // the handler being run must outlive its replacement
  if (!mDub || !mDubChannel) return;
  if (mDub->length() - mDubChannel->position() > 100) {
    double position = mDubChannel->position();
    mDubChannel->removeEventListener(platform::SoundChannel::SOUND_COMPLETE, mDubListener);
    mDubChannel = mDub->play(position + 100, 0, &mDubTransform);
    listenDub();
  }
}

void AudioPlayer::playBgMusic(const std::string& id, double start, bool loop) {
  mCurrentBgMusicId = id.empty() ? mBgMusicId : id;
  if (mCurrentBgMusicId.empty()) return;
  if (mBgMusicChannel) mBgMusicChannel->stop();
  mCurrentBgMusicLoop = loop;
  mCurrentBgMusicStart = start;
  if (mLoadHelper)
    mLoadHelper->getBgMusicBytes(mCurrentBgMusicId, tarvine::ResUtils::DEFAULT_RATE, mOnGetBgMusic);
}

void AudioPlayer::onGetBgMusic(const std::string& id, const platform::ByteArrayRef& bytes) {
  if (id != mCurrentBgMusicId || !bytes) return;
  if (mBgMusicChannel) mBgMusicChannel->stop();
  bytes->setPosition(0);
  auto music = std::make_shared<platform::Sound>();
  music->loadCompressedDataFromByteArray(*bytes, bytes->length());
  mBgMusic = music;
  auto length = static_cast<int64_t>(music->length());
  if (length <= 0) return;  // nothing decodable to play (and no offset modulo 0)
  int64_t offset = static_cast<int64_t>(mCurrentBgMusicStart * 1000) % length;
  if (offset < 0) offset += length;
  mBgMusicChannel = music->play(static_cast<double>(offset), offset == 0 ? 1000 : 0, &mBgMusicTransform);
  listenBgMusic();
}

void AudioPlayer::onBgMusicComplete() {
  platform::Listener running = mBgMusicListener;  // the handler being run must outlive its replacement
  if (!mCurrentBgMusicLoop || !mBgMusic || mBgMusic->length() <= 0) return;
  mBgMusicChannel = mBgMusic->play(0, 0, &mBgMusicTransform);
  listenBgMusic();
}

void AudioPlayer::stop() {
  stopChannel(mDubChannel, mDubListener);
  stopChannel(mBgMusicChannel, mBgMusicListener);
  mCurrentBgMusicId.clear();
}

void AudioPlayer::silent(bool on) {
  mSilent = on;
  if (on) stop();
}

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
