#pragma once
// A screen of a screen navigator: the id it is shown under and the
// navigator that shows it (null while it is in none).

#include <memory>
#include <string>

namespace platform::ui {

class StackScreenNavigator;

class IScreen {
 public:
  virtual ~IScreen() = default;
  virtual const std::string& screenID() const = 0;
  virtual void setScreenID(const std::string& id) = 0;
  virtual std::shared_ptr<StackScreenNavigator> owner() const = 0;
  virtual void setOwner(const std::shared_ptr<StackScreenNavigator>& navigator) = 0;
};

}  // namespace platform::ui
