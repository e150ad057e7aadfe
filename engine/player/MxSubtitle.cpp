/*
 * Draws a film's text line and lets script statements change it. The constructor fixes font,
 * colour and outline, and after that the text is what varies: script calls arrive as value lists,
 * are unpacked in registerInterfaceDefaults and end in play, which hands the text to the base text
 * field.
 */
#include "engine/player/MxSubtitle.h"

#include "platform/core/ProcessWide.h"
#include "platform/scene/GlowFilter.h"

namespace tarvine {

using platform::Value;
using platform::ValueList;

// The description is built on the first call and kept. Setting originalFontSize through it only
// stores the number; the size the text is drawn with stays the one passed to the base constructor.
const platform::ClassInfo& MxSubtitle::staticClassInfo() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<MxSubtitle>("MxSubtitle", &MxTextField::staticClassInfo())
          .prop("originalFontSize", &MxSubtitle::originalFontSize, &MxSubtitle::setOriginalFontSize)
          .build();
  return info;
}

MxSubtitle::MxSubtitle(Key key, const std::string& fontName, double fontSize, uint32_t color, bool bold)
    : MxTextField(key, fontName, fontSize, color, bold), _originalFontSize(fontSize) {
  setHAlign("center");
  setText("");
  setEnabled(false);
  // A dark outline (the scene graph's glow: colour, alpha, blur).
  display()->setFilter(std::make_shared<platform::GlowFilter>(0x000000, 1.0, 1.0));
}

MxSubtitle::~MxSubtitle() = default;

std::shared_ptr<MxSubtitle> MxSubtitle::instance() {
  static std::shared_ptr<MxSubtitle> shared;
  // The hook is registered once, on the first call. When it runs it drops only this reference, so
  // holders keep their line and the next call makes a new one.
  static const bool registered = platform::ProcessWide::registerReset("MxSubtitle", [] { shared.reset(); });
  (void)registered;
  if (!shared) shared = MxBasic::create<MxSubtitle>("simhei", 30.0, 0xFFFFFFu, false);
  return shared;
}

void MxSubtitle::reset() {
  MxSprite::reset();
  setText("");
}

void MxSubtitle::registerInterfaceDefaults() {
  registerInterface("setting",
                    bindMethod(
                        [this](const ValueList& a) {
                          // Missing or null arguments take the same defaults as the declaration,
                          // so a statement may stop early: one argument leaves size 30, white and
                          // height 100.
                          setting(!a.empty() && !a[0].isNullish() ? a[0].toString() : "simhei",
                                  a.size() > 1 && !a[1].isNullish() ? a[1].toNumber() : 30,
                                  a.size() > 2 && !a[2].isNullish() ? a[2].toUint32() : 0xFFFFFFu,
                                  a.size() > 3 && !a[3].isNullish() ? a[3].toNumber() : 100);
                          return Value();
                        },
                        "setting"),
                    REGISTER_PLAY);
  registerInterface("play",
                    bindMethod(
                        [this](const ValueList& a) {
                          // A call without an argument, or with null, plays the empty text and so
                          // clears the line.
                          play(a.empty() || a[0].isNullish() ? std::string() : a[0].toString());
                          return Value();
                        },
                        "play"),
                    REGISTER_PLAY);
}

void MxSubtitle::setting(const std::string&, double, uint32_t, double) {}

void MxSubtitle::resize(double w, double h) {
  setWidth(w);
  setHeight(h);
}

void MxSubtitle::play(const std::string& text) {
  setText(text);
}

}  // namespace tarvine
