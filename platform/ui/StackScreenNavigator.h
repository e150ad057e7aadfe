#pragma once
// Shows one screen at a time out of a stack of screen ids. pushScreen shows
// a screen over the current one, popScreen goes back to the one below; the
// screen that leaves is taken off (and disposed when the navigator made it)
// and the one below is shown again (made anew when it comes from a
// factory). The active screen fills the navigator. A screen that is an
// IScreen learns its id and navigator. "change" is dispatched whenever the
// active screen changes. Screens change at once (no transition).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/StackScreenNavigatorItem.h"

namespace platform::ui {

class StackScreenNavigator : public Control {
  PLATFORM_OBJECT(StackScreenNavigator)
 public:
  static constexpr const char* CHANGE = "change";

  StackScreenNavigator();
  ~StackScreenNavigator() override;

  const char* styleKey() const override { return "StackScreenNavigator"; }

  void addScreen(const std::string& id, StackScreenNavigatorItemRef item);
  // Removes an entry that is not on the stack; false otherwise.
  bool removeScreen(const std::string& id);
  bool hasScreen(const std::string& id) const;
  // The entry of an id, or null.
  StackScreenNavigatorItemRef getScreen(const std::string& id) const;

  const std::string& rootScreenID() const { return rootScreenID_; }
  // Shows the root screen at once when the stack is empty.
  void setRootScreenID(const std::string& id);

  // Shows the screen of id over the active one; returns it. Throws
  // std::invalid_argument for an id without an entry.
  DisplayObjectRef pushScreen(const std::string& id);
  // Goes back one screen (nothing when only the root is shown); returns the
  // screen shown afterwards.
  DisplayObjectRef popScreen();
  DisplayObjectRef popToRootScreen();

  const DisplayObjectRef& activeScreen() const { return activeScreen_; }
  const std::string& activeScreenID() const;
  size_t stackCount() const { return stack_.size(); }

  void dispose() override;

 protected:
  void draw() override;

 private:
  void showTop();
  void hideActive();
  void onPopEvent(Event& e);

  std::map<std::string, StackScreenNavigatorItemRef> items_;
  std::vector<std::string> stack_;
  std::string rootScreenID_;
  DisplayObjectRef activeScreen_;
  StackScreenNavigatorItemRef activeItem_;
  std::vector<std::pair<std::string, Listener>> pushListeners_;
};

using StackScreenNavigatorRef = std::shared_ptr<StackScreenNavigator>;

}  // namespace platform::ui
