#pragma once
// The player's notifications: a name and a dictionary of values
// ("userInfo"). Observers subscribe per name; a post reaches every observer
// of that name in the order they subscribed, on the main thread. An
// observer is a Callable, so one whose owner is gone is dropped unrun;
// removing uses the same Callable again.

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Callable.h"
#include "platform/core/Value.h"

namespace platform::sdk {

struct PlayerNotification {
  std::string name;
  platform::Value userInfo;
};

class PlayerNotificationCenter {
 public:
  using Observer = platform::Callable<void(const PlayerNotification&)>;

  // Names posted by the player view.
  static constexpr const char* kPrepared = "VVPlayerIsPreparedToPlayNotification";
  static constexpr const char* kLoadStateChanged = "VVPlayerLoadStateDidChangeNotification";
  static constexpr const char* kSeekStateChanged = "VVPlayerSeekStateDidChangeNotification";
  static constexpr const char* kError = "VVPlayerErrorNotification";
  static constexpr const char* kFinished = "VVPlayerDidFinishNotification";
  static constexpr const char* kTagActive = "VVPlayerTagActiveNotification";
  static constexpr const char* kLinkOpened = "VVPlayerLinkDidOpenNotification";

  static PlayerNotificationCenter& defaultCenter();

  void addObserver(const std::string& name, Observer observer);
  void removeObserver(const std::string& name, const Observer& observer);
  void post(const std::string& name, platform::Value userInfo = platform::Value::map());
  size_t observerCount(const std::string& name) const;

 private:
  std::vector<std::pair<std::string, Observer>> observers_;
};

}  // namespace platform::sdk
