#pragma once
// The text line of a film: its subtitle, and the disclaimer line. A centred,
// untouchable text sprite with a dark one-point glow around its letters so
// that white text reads on any background. play(text) shows a line (the
// empty text hides it); setting(...) is accepted and does nothing; resize
// sizes the text box; reset empties the line after the sprite's own reset.
// The size given at construction is kept as originalFontSize.
//
// Script methods: "play" and "setting", both of type "register.play" (a
// statement on the object named "Subtitle" reaches them).
//
// instance() is a shared line made on first use; film roots do not use it,
// each makes its own.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/rig/MxTextField.h"

namespace tarvine {

class MxSubtitle : public MxTextField {
  PLATFORM_OBJECT(MxSubtitle)
 public:
  explicit MxSubtitle(Key key, const std::string& fontName = "simhei", double fontSize = 30,
                      uint32_t color = 0xFFFFFF, bool bold = false);
  ~MxSubtitle() override;

  static std::shared_ptr<MxSubtitle> instance();

  void reset() override;
  void registerInterfaceDefaults() override;

  // Accepted for the statements that call it; changes nothing.
  virtual void setting(const std::string& fontName = "simhei", double fontSize = 30, uint32_t color = 0xFFFFFF,
                       double height = 100);
  // width = w, then height = h.
  virtual void resize(double w, double h);
  // Shows the text (the empty text hides the line).
  virtual void play(const std::string& text);

  double originalFontSize() const { return _originalFontSize; }
  void setOriginalFontSize(double value) { _originalFontSize = value; }

 private:
  double _originalFontSize;
};

using MxSubtitleRef = std::shared_ptr<MxSubtitle>;

}  // namespace tarvine
