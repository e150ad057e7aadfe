/*
 * Holds where a screen comes from and which of its events pop it or push another. The constructor
 * chosen settles the source: it fills either factory_ or instance_, and getScreen goes by whether
 * there is a factory.
 */
#include "platform/ui/StackScreenNavigatorItem.h"

#include <algorithm>

namespace platform::ui {

StackScreenNavigatorItem::StackScreenNavigatorItem(Factory factory) : factory_(std::move(factory)) {}

StackScreenNavigatorItem::StackScreenNavigatorItem(DisplayObjectRef screen) : instance_(std::move(screen)) {}

// A type listed twice would make the navigator add its pop listener twice.
void StackScreenNavigatorItem::addPopEvent(const std::string& type) {
  if (std::find(popEvents_.begin(), popEvents_.end(), type) == popEvents_.end()) popEvents_.push_back(type);
}

void StackScreenNavigatorItem::removePopEvent(const std::string& type) { std::erase(popEvents_, type); }

// Each event type has one target; a later call replaces it.
void StackScreenNavigatorItem::setScreenIDForPushEvent(const std::string& type, const std::string& screenID) {
  pushEvents_[type] = screenID;
}

DisplayObjectRef StackScreenNavigatorItem::getScreen() const { return factory_ ? factory_() : instance_; }

}  // namespace platform::ui
