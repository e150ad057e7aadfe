#pragma once
// One screen a StackScreenNavigator can show: either a factory that makes a
// new screen for every push (the navigator disposes it when it leaves), or
// one screen object that is shown again and again (never disposed by the
// navigator). `properties` are set by name on the screen each time it is
// shown. Events of the screen can push another screen or pop this one.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/scene/DisplayObject.h"

namespace platform::ui {

class StackScreenNavigatorItem {
 public:
  using Factory = std::function<DisplayObjectRef()>;

  explicit StackScreenNavigatorItem(Factory factory);
  explicit StackScreenNavigatorItem(DisplayObjectRef screen);

  // A map; entries are set on the screen by name when it is shown.
  Value& properties() { return properties_; }
  const Value& properties() const { return properties_; }

  void addPopEvent(const std::string& type);
  void removePopEvent(const std::string& type);
  const std::vector<std::string>& popEvents() const { return popEvents_; }
  void setScreenIDForPushEvent(const std::string& type, const std::string& screenID);
  const std::map<std::string, std::string>& pushEvents() const { return pushEvents_; }

  // The screen to show: a new one from the factory, or the one object.
  DisplayObjectRef getScreen() const;
  // Whether the navigator made the screen and so disposes it.
  bool canDispose() const { return static_cast<bool>(factory_); }
  const DisplayObjectRef& instance() const { return instance_; }

 private:
  Factory factory_;
  DisplayObjectRef instance_;
  Value properties_ = Value::map();
  std::vector<std::string> popEvents_;
  std::map<std::string, std::string> pushEvents_;
};

using StackScreenNavigatorItemRef = std::shared_ptr<StackScreenNavigatorItem>;

}  // namespace platform::ui
