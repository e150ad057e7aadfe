#pragma once
// A film sprite showing text through the scene graph's text field (made
// 100 x 100, empty). It gives the text the sprite's transform, visibility,
// depth and events and passes the text field's own properties through
// unchanged. width and height read the text field's size; setting them
// stores the value as the held size and sizes the text field, unless it
// equals the held size (0 after construction), which does nothing. A press
// on the text field (a touch beginning on it) dispatches "tap" on the
// sprite, without data (so the sprite itself is the data).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/rig/MxSprite.h"
#include "platform/scene/TextField.h"

namespace tarvine {

class MxTextField : public MxSprite {
  PLATFORM_OBJECT(MxTextField)
 public:
  explicit MxTextField(Key key, const std::string& fontName = "Verdana", double fontSize = 12,
                       uint32_t color = 0, bool bold = false);
  ~MxTextField() override;

  double width() const override;
  void setWidth(double value) override;
  double height() const override;
  void setHeight(double value) override;
  virtual void onMouseDown(platform::Event& event);

  const std::string& text() const { return _tf->text(); }
  void setText(const std::string& v) { _tf->setText(v); }
  const std::string& fontName() const { return _tf->fontName(); }
  void setFontName(const std::string& v) { _tf->setFontName(v); }
  double fontSize() const { return _tf->fontSize(); }
  void setFontSize(double v) { _tf->setFontSize(v); }
  uint32_t color() const { return _tf->color(); }
  void setColor(uint32_t v) { _tf->setColor(v); }
  const std::string& hAlign() const { return _tf->hAlign(); }
  void setHAlign(const std::string& v) { _tf->setHAlign(v); }
  const std::string& vAlign() const { return _tf->vAlign(); }
  void setVAlign(const std::string& v) { _tf->setVAlign(v); }
  bool border() const { return _tf->border(); }
  void setBorder(bool v) { _tf->setBorder(v); }
  bool bold() const { return _tf->bold(); }
  void setBold(bool v) { _tf->setBold(v); }
  bool italic() const { return _tf->italic(); }
  void setItalic(bool v) { _tf->setItalic(v); }
  bool underline() const { return _tf->underline(); }
  void setUnderline(bool v) { _tf->setUnderline(v); }
  bool kerning() const { return _tf->kerning(); }
  void setKerning(bool v) { _tf->setKerning(v); }
  bool autoScale() const { return _tf->autoScale(); }
  void setAutoScale(bool v) { _tf->setAutoScale(v); }
  const std::string& autoSize() const { return _tf->autoSize(); }
  void setAutoSize(const std::string& v) { _tf->setAutoSize(v); }
  bool batchable() const { return _tf->batchable(); }
  void setBatchable(bool v) { _tf->setBatchable(v); }
  const std::vector<std::shared_ptr<platform::Object>>& nativeFilters() const { return _tf->nativeFilters(); }
  void setNativeFilters(std::vector<std::shared_ptr<platform::Object>> v) {
    _tf->setNativeFilters(std::move(v));
  }

  const std::shared_ptr<platform::TextField>& textField() const { return _tf; }

 protected:
  void attach() override;

 private:
  std::shared_ptr<platform::TextField> _tf;
};

using MxTextFieldRef = std::shared_ptr<MxTextField>;

}  // namespace tarvine
