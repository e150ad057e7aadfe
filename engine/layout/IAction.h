#pragma once
// A screen controller as layout templates see it.

#include <memory>
#include <string_view>

namespace tarvine {

class IViewControl;

class IAction {
 public:
  virtual ~IAction() = default;
  // Whether the controller accepts a value under that name.
  virtual bool hasProperty(std::string_view name) const = 0;
  // Starts the controller on the built template.
  virtual void initialize(const std::shared_ptr<IViewControl>& view) = 0;
};

}  // namespace tarvine
