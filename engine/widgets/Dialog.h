#pragma once
// The engine's action sheet (layout element "Dialog"): an optional title
// row, one row per choice and an optional cancel row, stacked in a column
// over a backdrop that covers the screen, drawn on the scene graph's native
// overlay. A tap on a choice runs its callback and closes the sheet; the
// cancel row, and the backdrop when backgroundEnabled is set, only close it.
// While it shows, the root view takes no touches and the sheet swallows
// every pointer event that reaches it. Every hide empties buttonTexts and
// callBacks, so each show needs them filled again.
//
// fontSize, gap and buttonWidth have no default and must be set before show.

#include <cmath>
#include <string>

#include "engine/layout/PanelControl.h"
#include "engine/widgets/TextButton.h"
#include "platform/scene/classic/Sprite.h"

namespace tarvine {

class Dialog : public PanelControl {
  PLATFORM_OBJECT(Dialog)
 public:
  static constexpr const char* SHOWTYPE_UP = "up";
  static constexpr const char* SHOWTYPE_DOWN = "down";
  static constexpr const char* SHOWTYPE_NONE = "none";

  Dialog();
  ~Dialog() override;

  // The panel draws nothing: backgroundColor and backgroundAlpha colour the backdrop.
  void updateBackground() override {}

  virtual void show();
  // Writes the event to the trace output and stops its immediate propagation.
  virtual void stop(platform::Event& e);
  // The entry animation: "up" slides the column in from below.
  virtual void animation();
  virtual void hide(platform::Event* e = nullptr);
  // The sheet's click handler: hide(&e).
  void onHideEvent(platform::Event& e);
  bool isShowing() const { return _isShowing; }

  const std::string& titleText() const { return _titleText; }
  void setTitleText(const std::string& v) { _titleText = v; }
  const std::string& cancelText() const { return _cancelText; }
  void setCancelText(const std::string& v) { _cancelText = v; }
  double fontSize() const { return _fontSize; }
  void setFontSize(double v) { _fontSize = v; }
  double gap() const { return _gap; }
  void setGap(double v) { _gap = v; }
  double buttonWidth() const { return _buttonWidth; }
  void setButtonWidth(double v) { _buttonWidth = v; }
  bool backgroundEnabled() const { return _backgroundEnabled; }
  void setBackgroundEnabled(bool v) { _backgroundEnabled = v; }
  // An array of texts, one per choice row.
  const platform::Value& buttonTexts() const { return _buttonTexts; }
  void setButtonTexts(const platform::Value& v) { _buttonTexts = v.isArray() ? v : platform::Value::array(); }
  // An array of functions (or nulls), the callback of each choice row by index.
  const platform::Value& callBacks() const { return _callBacks; }
  void setCallBacks(const platform::Value& v) { _callBacks = v.isArray() ? v : platform::Value::array(); }
  // Kept for callers; the dialog never calls it.
  const platform::Value& onCancel() const { return _onCancel; }
  void setOnCancel(const platform::Value& v) { _onCancel = v; }
  const std::string& showType() const { return _showType; }
  void setShowType(const std::string& v) { _showType = v; }
  // Called once, without arguments, after the next hide.
  const platform::Value& onHideComplete() const { return _onHideComplete; }
  void setOnHideComplete(const platform::Value& v) { _onHideComplete = v; }

  // The sheet's pieces while it shows (null otherwise).
  const platform::classic::SpriteRef& column() const { return container; }
  const platform::classic::SpriteRef& backdrop() const { return background_; }

  void dispose() override;

 private:
  std::string _showType = SHOWTYPE_NONE;
  double _fontSize = std::nan("");
  double _gap = std::nan("");
  double _buttonWidth = std::nan("");
  bool _backgroundEnabled = true;
  std::string _titleText;
  std::string _cancelText;
  platform::Value _buttonTexts = platform::Value::array();
  platform::Value _callBacks = platform::Value::array();
  platform::Value _onCancel = platform::Value(nullptr);
  platform::classic::SpriteRef container;
  platform::classic::SpriteRef background_;
  bool _isShowing = false;
  platform::Value _onHideComplete = platform::Value(nullptr);
  platform::Value hideFunction_;
};

using DialogRef = std::shared_ptr<Dialog>;

}  // namespace tarvine
