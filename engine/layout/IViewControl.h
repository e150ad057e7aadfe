#pragma once
// The face of a layout view that templates and controllers use without
// naming its class.

#include <string>

#include "engine/layout/IView.h"
#include "platform/core/Value.h"

namespace tarvine {

class IViewControl : public virtual IView {
 public:
  virtual bool exists() const = 0;
  virtual void setExists(bool value) = 0;
  // The template context shared by every view of one template.
  virtual const platform::Value& context() const = 0;
  virtual void setContext(const platform::Value& context) = 0;

  // A handler is a Function value or the text of a script function name
  // (called as name(arg0) with arg0 the event, in the view's context).
  virtual void addEvent(const std::string& type, const platform::Value& callback) = 0;
  // Every handler of a type, or of every type when type is empty.
  virtual void removeEvents(const std::string& type) = 0;
  virtual void removeEvent(const std::string& type, const platform::Value& callback) = 0;

  // Settings by name: a public property of the view, or else the style store.
  virtual platform::Value getConstraintValue(const std::string& name, const platform::Value& defaultValue) const = 0;
  virtual void setConstraintValue(const std::string& name, const platform::Value& value) = 0;
  virtual platform::Value getStyle(const std::string& name, const platform::Value& defaultValue) const = 0;
  virtual void setStyle(const std::string& name, const platform::Value& value) = 0;
};

}  // namespace tarvine
