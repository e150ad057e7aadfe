#pragma once
// Text entry with the system keyboard (layout element "TextInput"). The
// control is an empty layout view owning a native input field; while
// editing, the field is shown on the scene graph's native overlay inside an
// editing bar: a dimmed cover, a white entry box and a red confirm button
// labelled "确定". Tapping above the bar or on the confirm button hides it on
// the next frame; tapping the box raises the keyboard again; every pointer
// event on the cover is swallowed.
//
// maxChars limits the UTF-8 bytes of the whole text: typed or pasted text
// that would take the text past it is refused.

#include <string>

#include "engine/layout/ViewControl.h"
#include "platform/core/ByteArray.h"
#include "platform/scene/classic/Shape.h"
#include "platform/scene/classic/Sprite.h"
#include "platform/scene/classic/TextField.h"
#include "platform/scene/classic/TextFormat.h"

namespace tarvine {

class TextInput : public ViewControl {
  PLATFORM_OBJECT(TextInput)
 public:
  static constexpr const char* EVENT_REQUEST_SOFTKEYBOARD = "event.requestSoftKeyboard";
  static constexpr const char* EVENT_HIDE_SOFTKEYBOARD = "event.hideSoftKeyboard";
  static constexpr const char* EVENT_RESET_BUTTON = "resetmButton";

  TextInput();
  ~TextInput() override;

  void dispose() override;
  // Starts listening to the native field.
  void initialize() override;
  // Hit where the native field's box lies (the point's coordinates taken as they are).
  platform::DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
  // The native field's visibility (the control's own scene-graph visibility is untouched).
  bool visible() const { return m_textField->visible(); }
  void setVisible(bool value);

  // Builds the editing bar once, and places the field again on every call.
  virtual void init();
  virtual void show();
  virtual void hide();
  virtual void requestSoftKeyboard();
  bool isShowing() const { return showing; }

  std::string font() const { return m_textFormat.font.value_or(""); }
  void setFont(const std::string& v);
  int size() const { return static_cast<int>(m_textFormat.size.value_or(0)); }
  void setSize(int v);
  uint32_t color() const { return m_textFormat.color.value_or(0); }
  void setColor(uint32_t v);
  const std::string& text() const { return m_textField->text(); }
  void setText(const std::string& v) { m_textField->setText(v); }
  int maxChars() const { return _maxChars; }
  void setMaxChars(int v) { _maxChars = v; }
  bool multiline() const { return m_textField->multiline(); }
  void setMultiline(bool v) { m_textField->setMultiline(v); }
  // Null allows any character.
  platform::Value restrict() const;
  void setRestrict(const platform::Value& v);
  // A function, or script text naming a function (called as name(arg0) in
  // the control's context); other values are ignored.
  const platform::Value& onChange() const { return m_onChange; }
  void setOnChange(const platform::Value& handler);
  // Functions called without arguments.
  const platform::Value& onFocusIn() const { return m_onFocusIn; }
  void setOnFocusIn(const platform::Value& fn) { m_onFocusIn = fn.isFunction() ? fn : platform::Value(nullptr); }
  const platform::Value& onFocusOut() const { return m_onFocusOut; }
  void setOnFocusOut(const platform::Value& fn) { m_onFocusOut = fn.isFunction() ? fn : platform::Value(nullptr); }

  const platform::classic::TextFieldRef& textField() const { return m_textField; }
  // The pieces of the editing bar (null until built).
  const platform::classic::SpriteRef& cover() const { return cover_; }
  const platform::classic::ShapeRef& entryBox() const { return background; }
  const platform::classic::ShapeRef& confirmButton() const { return btnBackground; }
  const platform::classic::TextFieldRef& confirmCaption() const { return btnTextField; }

 protected:
  virtual void onCoverHit(platform::Event& e);
  virtual void onTextInput(platform::Event& e);
  virtual void onFieldChange(platform::Event& e);
  virtual void onFocusInEvent(platform::Event& e);
  virtual void onFocusOutEvent(platform::Event& e);

 private:
  void applyFormat();
  // Listens to the native field's events (once; see the source).
  void listenToField();
  // Removes the listeners the control put on the native field and the cover.
  void detachListeners();
  // The ticker's call hiding the bar on the next frame.
  void onHideLater(const platform::ValueList& args);

  platform::ByteArray tmpByteArray;
  platform::classic::ShapeRef background;
  platform::classic::SpriteRef cover_;
  platform::classic::ShapeRef btnBackground;
  platform::classic::TextFieldRef btnTextField;
  bool inited = false;
  bool showing = false;
  platform::classic::TextFieldRef m_textField;
  platform::classic::TextFormat m_textFormat;
  platform::Value m_onChange = platform::Value(nullptr);
  platform::Value m_onFocusIn = platform::Value(nullptr);
  platform::Value m_onFocusOut = platform::Value(nullptr);
  int _maxChars = 0;
  double coverTop_ = 0;  // Y of the bar when it was built
  bool listeningToField_ = false;
};

using TextInputRef = std::shared_ptr<TextInput>;

}  // namespace tarvine
