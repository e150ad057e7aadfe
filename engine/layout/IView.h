#pragma once
// What every engine view offers by name: its alias.

#include <string>

namespace tarvine {

class IView {
 public:
  virtual ~IView() = default;
  // The view's alias ("" when it has none): its key in the template context
  // and the name of the controller property that receives it.
  virtual const std::string& alias() const = 0;
  virtual void setAlias(const std::string& alias) = 0;
};

}  // namespace tarvine
