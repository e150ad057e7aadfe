#pragma once
// A view that takes part in layout: a size of its own (never measured from
// its content), placement in its parent by distances or alignment, sizes
// relative to the parent (percentages, size expressions) that the parent
// group applies, a relayout deferred to the view's next "enterFrame", settings
// by name, handlers given as functions or script text, and the exists flag.

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "engine/layout/IViewControl.h"
#include "engine/layout/View.h"

namespace tarvine {

class ViewControl : public View, public IViewControl {
  PLATFORM_OBJECT(ViewControl)
 public:
  static constexpr int INVALIDATE_FLAG_RESIZE = 0;
  static constexpr int INVALIDATE_FLAG_EXISTS = 1;

  ViewControl();
  ~ViewControl() override;

  // The layout size. A value that is not positive or equals the current one
  // is ignored; otherwise it is stored, the scale on that axis reset to 1,
  // and a relayout requested when the other size is positive.
  double width() const override { return _actualWidth; }
  void setWidth(double value) override;
  double height() const override { return _actualHeight; }
  void setHeight(double value) override;

  DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
  bool hasVisibleArea() const override;

  // The "enterFrame" handler: serves a pending relayout when both sizes are positive.
  virtual void advanceTime(platform::Event& e);
  // Flag 0 marks a relayout pending; other flags are ignored here.
  virtual void invalidate(int flag = INVALIDATE_FLAG_RESIZE);
  virtual void updateSizeChanged();
  virtual void updateDisplayList();
  virtual void updateLocation();
  bool sizeChanged() const { return sizeChanged_; }

  // IViewControl
  bool exists() const override { return _exists; }
  void setExists(bool value) override;
  const platform::Value& context() const override { return _context; }
  void setContext(const platform::Value& context) override { _context = context; }
  void addEvent(const std::string& type, const platform::Value& callback) override;
  void removeEvents(const std::string& type = {}) override;
  void removeEvent(const std::string& type, const platform::Value& callback) override;
  platform::Value getConstraintValue(const std::string& name,
                                     const platform::Value& defaultValue = platform::Value()) const override;
  void setConstraintValue(const std::string& name, const platform::Value& value) override;
  platform::Value getStyle(const std::string& name, const platform::Value& defaultValue = platform::Value()) const override;
  void setStyle(const std::string& name, const platform::Value& value) override;

  // Placement and relative sizes; setting them requests no relayout.
  double top() const { return _top; }
  void setTop(double v) { _top = v; }
  double bottom() const { return _bottom; }
  void setBottom(double v) { _bottom = v; }
  double left() const { return _left; }
  void setLeft(double v) { _left = v; }
  double right() const { return _right; }
  void setRight(double v) { _right = v; }
  bool enabled() const { return touchable(); }
  void setEnabled(bool v) { setTouchable(v); }
  double percentWidth() const { return _percentWidth; }
  void setPercentWidth(double v) { _percentWidth = v; }
  double percentHeight() const { return _percentHeight; }
  void setPercentHeight(double v) { _percentHeight = v; }
  // Text or null.
  const platform::Value& vAlign() const { return _vAlign; }
  void setVAlign(const platform::Value& v) { _vAlign = textOrNull(v); }
  const platform::Value& hAlign() const { return _hAlign; }
  void setHAlign(const platform::Value& v) { _hAlign = textOrNull(v); }
  const platform::Value& evalWidth() const { return _evalWidth; }
  void setEvalWidth(const platform::Value& v) { _evalWidth = textOrNull(v); }
  const platform::Value& evalHeight() const { return _evalHeight; }
  void setEvalHeight(const platform::Value& v) { _evalHeight = textOrNull(v); }

  void dispose() override;

  // An event as a script value: the event itself when it is shared, else a
  // copy (type, bubbling flag, data, target and current target).
  static platform::Value eventValue(platform::Event& e);
  // Calls a handler with eventValue(e). A copy passes stopPropagation,
  // stopImmediatePropagation and preventDefault on to the event, and forgets
  // its targets once the handler returns (a handler that keeps it reads them
  // as null, never a dispatcher that is gone).
  static void callWithEvent(platform::Event& e, const std::function<void(const platform::Value&)>& handler);

 protected:
  // Stores a new width or height; false when the value is ignored.
  bool storeWidth(double value);
  bool storeHeight(double value);
  // What a stored size change leads to (a deferred relayout here).
  virtual void sizeSet();

  static platform::Value textOrNull(const platform::Value& v) {
    return v.isNullish() ? platform::Value(nullptr) : platform::Value(v.toString());
  }

 private:
  platform::Listener textListener(const std::string& text);

  static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  bool _exists = true;
  platform::Value _context;
  // Handlers given as script text: type -> text -> listener.
  std::map<std::string, std::map<std::string, platform::Listener>> mEventListeners;
  // Handlers given as functions, one listener per function.
  std::map<const platform::FunctionData*, std::pair<platform::Value, platform::Listener>> functionListeners_;
  platform::Value _deferredSetStyles;
  double _top = kNaN, _bottom = kNaN, _left = kNaN, _right = kNaN;
  platform::Value _vAlign = platform::Value(nullptr), _hAlign = platform::Value(nullptr);
  double _percentWidth = 0, _percentHeight = 0;
  platform::Value _evalWidth = platform::Value(nullptr), _evalHeight = platform::Value(nullptr);
  double _actualHeight = 0, _actualWidth = 0;
  bool sizeChanged_ = false;
};

using ViewControlRef = std::shared_ptr<ViewControl>;

}  // namespace tarvine
