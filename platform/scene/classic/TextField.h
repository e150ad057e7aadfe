#pragma once
// A classic text field: dynamic (display) or input (editable). Its box is
// set by width/height directly; text sits inside a 2-pixel gutter, wrapped
// at the box width when wordWrap is set. One format applies to the whole
// text. autoSize ("left", "center", "right") fits the box to the text.
//
// Input fields take focus when tapped; typing is simulated with
// simulateTyping/simulateBackspace: "textInput" (cancelable) first, then the
// restrict and maxChars filters, then "change". Programmatic text changes
// send no events.

#include <optional>
#include <string>

#include "platform/scene/TextRenderer.h"
#include "platform/scene/classic/DisplayObject.h"
#include "platform/scene/classic/TextFormat.h"

namespace platform::classic {

class TextField : public InteractiveObject {
  PLATFORM_OBJECT(TextField)
 public:
  TextField();
  ~TextField() override;

  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  void appendText(const std::string& t) { setText(text_ + t); }
  int length() const;  // characters

  // "dynamic" or "input".
  const std::string& type() const { return type_; }
  void setType(const std::string& t) { type_ = t; }
  bool isInput() const { return type_ == "input"; }

  const TextFormat& defaultTextFormat() const { return defaultFormat_; }
  void setDefaultTextFormat(const TextFormat& f);
  // Applies the set fields of f to the text (the whole text; the range is accepted for callers' sake).
  void setTextFormat(const TextFormat& f, int beginIndex = -1, int endIndex = -1);
  const TextFormat& getTextFormat() const { return format_; }
  uint32_t textColor() const { return format_.color.value_or(0); }
  void setTextColor(uint32_t c);

  bool multiline() const { return multiline_; }
  void setMultiline(bool v) { multiline_ = v; }
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool v);
  int maxChars() const { return maxChars_; }
  void setMaxChars(int n) { maxChars_ = n; }
  // Allowed characters: "a-z0-9", "^" excludes what follows, "\\" escapes; null: anything.
  const std::optional<std::string>& restrict() const { return restrict_; }
  void setRestrict(std::optional<std::string> r) { restrict_ = std::move(r); }
  bool displayAsPassword() const { return password_; }
  void setDisplayAsPassword(bool v) { password_ = v; }
  bool border() const { return border_; }
  void setBorder(bool v) { border_ = v; }
  uint32_t borderColor() const { return borderColor_; }
  void setBorderColor(uint32_t c) { borderColor_ = c & 0xffffff; }
  bool background() const { return background_; }
  void setBackground(bool v) { background_ = v; }
  uint32_t backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(uint32_t c) { backgroundColor_ = c & 0xffffff; }
  bool selectable() const { return selectable_; }
  void setSelectable(bool v) { selectable_ = v; }
  const std::string& autoSize() const { return autoSize_; }
  void setAutoSize(const std::string& a);
  bool needsSoftKeyboard() const { return needsSoftKeyboard_; }
  void setNeedsSoftKeyboard(bool v) { needsSoftKeyboard_ = v; }

  // The box (not the scale).
  double width() const override { return boxWidth_ * scaleX(); }
  void setWidth(double w) override;
  double height() const override { return boxHeight_ * scaleY(); }
  void setHeight(double h) override;
  double textWidth() const;
  double textHeight() const;

  // Focuses the field and raises the soft keyboard (input fields on a stage).
  bool requestSoftKeyboard();

  // What a user's typing does. Returns whether text went in.
  bool simulateTyping(const std::string& typed);
  bool simulateBackspace();

  Rectangle contentBounds() const override { return Rectangle(0, 0, boxWidth_, boxHeight_); }
  void renderContent(cairo_t* cr, double alpha) const override;

  // Whether a character (one code point) passes the restrict rule.
  static bool allowedBy(const std::string& rule, char32_t c);

 private:
  TextStyle style() const;
  void applyAutoSize();

  std::string text_;
  std::string type_ = "dynamic";
  TextFormat defaultFormat_;
  TextFormat format_;
  bool multiline_ = false;
  bool wordWrap_ = false;
  int maxChars_ = 0;
  std::optional<std::string> restrict_;
  bool password_ = false;
  bool border_ = false;
  uint32_t borderColor_ = 0;
  bool background_ = false;
  uint32_t backgroundColor_ = 0xffffff;
  bool selectable_ = true;
  std::string autoSize_ = "none";
  bool needsSoftKeyboard_ = true;
  double boxWidth_ = 100;
  double boxHeight_ = 100;
};

using TextFieldRef = std::shared_ptr<TextField>;

}  // namespace platform::classic
