#pragma once
// How one kind of control is styled: a default styling function and one
// function per style name. A control whose style names have functions here
// gets each of those, in the order of its list; one with none gets the
// default function (when there is one).

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::ui {

class Control;

class StyleProvider {
 public:
  using StyleFunction = std::function<void(Control&)>;

  void setDefaultStyleFunction(StyleFunction fn) { default_ = std::move(fn); }
  const StyleFunction& defaultStyleFunction() const { return default_; }
  // A later function for the same name replaces the earlier one.
  void setFunctionForStyleName(const std::string& name, StyleFunction fn);
  const StyleFunction* functionForStyleName(const std::string& name) const;

  void applyStyles(Control& target) const;

 private:
  StyleFunction default_;
  std::vector<std::pair<std::string, StyleFunction>> named_;
};

}  // namespace platform::ui
