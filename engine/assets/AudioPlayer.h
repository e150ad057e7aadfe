#pragma once
// Plays a film's two sound tracks against film time: the voice-over ("dub",
// one MP3 for the whole film, held by the asset store) and the background
// music (a material MP3 that repeats, fetched on demand). Film time is in
// seconds; sound positions in milliseconds. Mutes itself while the
// application is in the background.
//
// Made by create() (it is owned by a shared_ptr): application events, sound
// channels and the music loader call it through callables bound to it, so
// nothing reaches a player that is gone.

#include <memory>
#include <string>

#include "engine/assets/AssetManager.h"
#include "engine/assets/AudioLoadHelper.h"
#include "platform/core/EventDispatcher.h"
#include "platform/runtime/Sound.h"
#include "platform/runtime/SoundChannel.h"
#include "platform/runtime/SoundTransform.h"

namespace sound {

class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
  struct Key {
    explicit Key() = default;
  };

 public:
  static std::shared_ptr<AudioPlayer> create(tarvine::AssetManagerRef assetsManager);
  AudioPlayer(Key, tarvine::AssetManagerRef assetsManager);
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  // Selects a new voice-over; an empty or unchanged id does nothing. When
  // the store holds no bytes for it, no voice-over plays until they come.
  void setDub(const std::string& dub);
  // The film's music id; nothing plays yet.
  void setBgMusic(const std::string& id);
  // Plays the voice-over and the music from a film time (seconds).
  void play(double start = 0);
  // Plays a music (the film's own when id is empty) from a film time.
  void playBgMusic(const std::string& id = "", double start = 0, bool loop = true);
  void stop();
  // Muting also stops; unmuting starts nothing until the next play.
  void silent(bool on);
  const std::string& dubName() const { return mDubId; }
  void dispose();

  // State, for the player and tests.
  const std::shared_ptr<platform::SoundChannel>& dubChannel() const { return mDubChannel; }
  const std::shared_ptr<platform::SoundChannel>& bgMusicChannel() const { return mBgMusicChannel; }
  const std::shared_ptr<platform::Sound>& dub() const { return mDub; }
  const std::string& currentBgMusicId() const { return mCurrentBgMusicId; }
  bool isSilent() const { return mSilent; }
  const platform::SoundTransform& bgMusicTransform() const { return mBgMusicTransform; }
  const platform::SoundTransform& dubTransform() const { return mDubTransform; }

 private:
  void onHandleActivate(platform::Event& event);
  void onHandleDeactivate(platform::Event& event);
  void onGetBgMusic(const std::string& id, const platform::ByteArrayRef& bytes);
  void onBgMusicComplete(platform::Event& event);
  void onComplete(platform::Event& event);
  void createSound();
  void stopChannel(std::shared_ptr<platform::SoundChannel>& channel, const platform::Listener& listener);
  platform::Listener dubListener();
  platform::Listener bgMusicListener();
  std::string getFullDubName(const std::string& id) const;

  tarvine::AssetManagerRef mAssetsManageer;
  std::string mDubId;
  std::shared_ptr<platform::Sound> mDub;
  std::shared_ptr<platform::SoundChannel> mDubChannel;
  std::string mBgMusicId;
  std::shared_ptr<platform::Sound> mBgMusic;
  std::shared_ptr<platform::SoundChannel> mBgMusicChannel;
  std::string mCurrentBgMusicId;
  double mCurrentBgMusicStart = 0;
  bool mCurrentBgMusicLoop = true;
  platform::SoundTransform mBgMusicTransform{0.5, 0};
  platform::SoundTransform mDubTransform{1.0, 0};
  std::unique_ptr<tarvine::AudioLoadHelper> mLoadHelper;
  bool mSilent = false;
  platform::Value onGetBgMusic_;  // one function, so the ticker replaces a pending answer
};

}  // namespace sound
