/*
 * Keeps one ordered list of name and observer pairs and calls the matching ones synchronously on a
 * post. Dead observers are swept out when something is posted, so observerCount() has to skip them
 * itself in the meantime. Subscribing twice gives two calls a post, and one removal takes both
 * entries away.
 */
#include "platform/sdk/PlayerNotificationCenter.h"

#include <algorithm>

namespace platform::sdk {

PlayerNotificationCenter& PlayerNotificationCenter::defaultCenter() {
  static PlayerNotificationCenter center;
  return center;
}

void PlayerNotificationCenter::addObserver(const std::string& name, Observer observer) {
  observers_.emplace_back(name, std::move(observer));
}

void PlayerNotificationCenter::removeObserver(const std::string& name, const Observer& observer) {
  std::erase_if(observers_, [&](const auto& entry) { return entry.first == name && entry.second == observer; });
}

void PlayerNotificationCenter::post(const std::string& name, platform::Value userInfo) {
  std::erase_if(observers_, [](const auto& entry) { return !entry.second.alive(); });
  PlayerNotification note{name, std::move(userInfo)};
  // A copy: observers may subscribe or leave while the post runs.
  auto snapshot = observers_;
  // An observer added during this loop first hears the next post; one removed during it is still
  // in the copy.
  for (const auto& [observed, observer] : snapshot) {
    if (observed == name) observer(note);
  }
}

size_t PlayerNotificationCenter::observerCount(const std::string& name) const {
  return static_cast<size_t>(std::count_if(observers_.begin(), observers_.end(), [&](const auto& entry) {
    return entry.first == name && entry.second.alive();
  }));
}

}  // namespace platform::sdk
