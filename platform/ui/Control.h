#pragma once
// Base of the touch UI components: a sprite with a size of its own.
//
// Size: a width or height set from outside is explicit and kept; an unset
// one is measured by the control at validation, never below its minimum.
// Every change of the actual size dispatches "resize". Touch sizes
// (minTouchWidth/Height) let a small control take touches from a larger
// area centred on it.
//
// Styles: a control carries a list of style names. The first time it comes
// under the stage the installed theme styles it (the style provider of its
// style key), then initialize() runs once, then it validates. Afterwards
// invalidate() schedules one validation on the next turn of the run loop;
// validate() measures and lays the control out (draw()).
//
// layoutData: how the control wants to be placed by its parent's layout.

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Sprite.h"

namespace platform::ui {

struct AnchorLayoutData;

class Control : public platform::Sprite {
  PLATFORM_OBJECT(Control)
 public:
  static constexpr const char* RESIZE = "resize";

  Control();
  ~Control() override;

  double width() const override { return actualWidth_; }
  void setWidth(double v) override;
  double height() const override { return actualHeight_; }
  void setHeight(double v) override;
  void setSize(double w, double h) {
    setWidth(w);
    setHeight(h);
  }
  // NaN while unset.
  double explicitWidth() const { return explicitWidth_; }
  double explicitHeight() const { return explicitHeight_; }

  double minWidth() const { return minWidth_; }
  void setMinWidth(double v);
  double minHeight() const { return minHeight_; }
  void setMinHeight(double v);
  double minTouchWidth() const { return minTouchWidth_; }
  void setMinTouchWidth(double v) { minTouchWidth_ = v; }
  double minTouchHeight() const { return minTouchHeight_; }
  void setMinTouchHeight(double v) { minTouchHeight_ = v; }

  // Style names: setStyleName replaces the list by one name.
  const std::vector<std::string>& styleNameList() const { return styleNames_; }
  void setStyleName(const std::string& name);
  void addStyleName(const std::string& name);
  bool hasStyleName(const std::string& name) const;
  // The key under which a theme keeps the style provider of this kind of
  // control ("Button", "Header", ...); subclasses of a component share it.
  virtual const char* styleKey() const { return "Control"; }

  const std::shared_ptr<AnchorLayoutData>& layoutData() const { return layoutData_; }
  void setLayoutData(std::shared_ptr<AnchorLayoutData> d);

  bool isInitialized() const { return initialized_; }
  // Schedules a validation (once) while the control is set up.
  void invalidate();
  // Measures and lays out now, when set up.
  void validate();

  // The area that takes touches: the control's size, grown to the minimum
  // touch size around its centre.
  Rectangle touchArea() const;

 protected:
  // The one-time set-up after styling.
  virtual void initialize() {}
  // Measures (setSizeInternal for unset sides) and lays the content out.
  virtual void draw() {}
  // Sets the actual size: an explicit side keeps its value; a measured side
  // is raised to its minimum. Returns whether the size changed ("resize"
  // is dispatched then).
  bool setSizeInternal(double w, double h);
  // Whether a measured side is needed (the side is not explicit).
  bool needsWidth() const { return std::isnan(explicitWidth_); }
  bool needsHeight() const { return std::isnan(explicitHeight_); }

 private:
  void onAddedToStage(Event& e);

  static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  double explicitWidth_ = kNaN, explicitHeight_ = kNaN;
  double actualWidth_ = 0, actualHeight_ = 0;
  double minWidth_ = 0, minHeight_ = 0, minTouchWidth_ = 0, minTouchHeight_ = 0;
  std::vector<std::string> styleNames_;
  std::shared_ptr<AnchorLayoutData> layoutData_;
  bool initialized_ = false;
  bool validating_ = false;
  bool scheduled_ = false;
};

using ControlRef = std::shared_ptr<Control>;

}  // namespace platform::ui
