/*
 * Keeps one UTF-8 string, one format in force and one box, and turns edits into new text, a
 * refitted box and drawing. Typed text is decoded to code points, filtered, appended and encoded
 * again, so limits and deletions count characters, not bytes. applyAutoSize measures the text
 * through style() and writes the box that renderContent later draws in. defaultFormat_ is what new
 * text starts with; format_ is what measuring and drawing use.
 */
#include "platform/scene/classic/TextField.h"

#include <cairo.h>

#include <algorithm>

#include "platform/scene/classic/MouseEvent.h"
#include "platform/scene/classic/Stage.h"

namespace platform::classic {

namespace {
// Taken off both sides of the box: a width of 100 leaves 96 for the text.
constexpr double kGutter = 2.0;

// A bad lead byte or a sequence cut off by the end of the string gives U+FFFD and moves on by one
// byte, so decoding always ends. Example: E4 BD A0 has length 3, the lead byte keeps 4, and two
// shifts by 6 bits give U+4F60.
std::u32string decodeUtf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The shifted mask strips the length bits of the lead byte: 0x1F for two bytes, 0x0F for
    // three, 0x07 for four.
    char32_t cp = len == 1 ? c : (c & (0x7F >> len));
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

std::string encodeUtf8(const std::u32string& s) {
  std::string out;
  for (char32_t cp : s) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}
}  // namespace

// textWidth and textHeight are measured from the text, so they are registered with a getter and no
// setter.
const ClassInfo& TextField::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<TextField>("TextField", &InteractiveObject::staticClassInfo())
                                    .prop("text", &TextField::text, &TextField::setText)
                                    .prop("type", &TextField::type, &TextField::setType)
                                    .prop("multiline", &TextField::multiline, &TextField::setMultiline)
                                    .prop("wordWrap", &TextField::wordWrap, &TextField::setWordWrap)
                                    .prop("maxChars", &TextField::maxChars, &TextField::setMaxChars)
                                    .prop("border", &TextField::border, &TextField::setBorder)
                                    .prop("background", &TextField::background, &TextField::setBackground)
                                    .prop("textColor", &TextField::textColor, &TextField::setTextColor)
                                    .prop("textWidth", &TextField::textWidth)
                                    .prop("textHeight", &TextField::textHeight)
                                    .build();
  return info;
}

TextField::TextField() {
  defaultFormat_ = TextFormat("Verdana", 12.0, 0x000000u, false, false, false, std::string("left"));
  format_ = defaultFormat_;
}

TextField::~TextField() = default;

// New text drops whatever setTextFormat had merged in and starts from the default format.
// appendText comes through here too.
void TextField::setText(const std::string& t) {
  text_ = t;
  format_ = defaultFormat_;
  applyAutoSize();
}

int TextField::length() const {
  return static_cast<int>(decodeUtf8(text_).size());
}

// Changes nothing on screen by itself: format_ takes the new default at the next setText.
void TextField::setDefaultTextFormat(const TextFormat& f) {
  // Unset fields keep the built-in defaults.
  TextFormat merged("Verdana", 12.0, 0x000000u, false, false, false, std::string("left"));
  merged.merge(f);
  defaultFormat_ = merged;
}

// Merges into format_ alone, so the change lasts until the next setText.
void TextField::setTextFormat(const TextFormat& f, int, int) {
  format_.merge(f);
  applyAutoSize();
}

// Written to both formats so that the colour survives setText. Colour does not alter the measured
// size, so the box is not refitted.
void TextField::setTextColor(uint32_t c) {
  format_.color = c & 0xffffff;
  defaultFormat_.color = c & 0xffffff;
}

void TextField::setWordWrap(bool v) {
  wordWrap_ = v;
  applyAutoSize();
}

void TextField::setAutoSize(const std::string& a) {
  autoSize_ = a;
  applyAutoSize();
}

// The box is kept unscaled: 200 at scaleX 2 stores 100, and width() gives 200 again. A scale of 0
// would divide by zero, so the value is then stored as it is.
void TextField::setWidth(double w) {
  boxWidth_ = scaleX() != 0 ? w / scaleX() : w;
  applyAutoSize();
}

void TextField::setHeight(double h) {
  boxHeight_ = scaleY() != 0 ? h / scaleY() : h;
}

TextStyle TextField::style() const {
  TextStyle st;
  st.font = format_.font.value_or("Verdana");
  st.size = format_.size.value_or(12);
  st.color = format_.color.value_or(0);
  st.bold = format_.bold.value_or(false);
  st.italic = format_.italic.value_or(false);
  st.underline = format_.underline.value_or(false);
  st.align = format_.align.value_or("left");
  st.leading = format_.leading.value_or(0);
  st.letterSpacing = format_.letterSpacing.value_or(0);
  return st;
}

double TextField::textWidth() const {
  if (text_.empty()) return 0;
  return TextRenderer::measure(text_, style(), wordWrap_ ? boxWidth_ - 2 * kGutter : 0).width;
}

double TextField::textHeight() const {
  if (text_.empty()) return 0;
  return TextRenderer::measure(text_, style(), wordWrap_ ? boxWidth_ - 2 * kGutter : 0).height;
}

// Refits the box and keeps its centre or right edge in place. Example: centred at scale 1, a box
// going from 100 to 60 moves x by 20.
void TextField::applyAutoSize() {
  if (autoSize_ == "none" || autoSize_.empty()) return;
  double oldW = boxWidth_;
  // A wrapping field keeps its width, since the text is laid out to it; then x does not move
  // either.
  if (!wordWrap_) boxWidth_ = textWidth() + 2 * kGutter;
  // Empty text measures 0, so one line is assumed: size 12 gives 14.4 plus 4, or 18.4.
  boxHeight_ = (text_.empty() ? style().size * 1.2 : textHeight()) + 2 * kGutter;
  if (autoSize_ == "center")
    setX(x() + (oldW - boxWidth_) * scaleX() / 2);
  else if (autoSize_ == "right")
    setX(x() + (oldW - boxWidth_) * scaleX());
}

bool TextField::requestSoftKeyboard() {
  Stage* st = stage();
  if (!st || !isInput()) return false;
  st->setFocus(this);
  st->activateSoftKeyboard(this);
  return true;
}

// Reads the rule from left to right, and the last entry that matches decides. For "a-z^q" and q,
// the range allows it, then ^ switches to excluding and q refuses it.
bool TextField::allowedBy(const std::string& rule, char32_t c) {
  std::u32string r = decodeUtf8(rule);
  // A rule starting with ^ allows everything it does not exclude; an empty rule allows nothing.
  bool allowed = !r.empty() && r[0] == U'^';
  bool excluding = false;
  for (size_t i = 0; i < r.size(); ++i) {
    char32_t a = r[i];
    if (a == U'^') {
      excluding = !excluding;
      continue;
    }
    if (a == U'\\' && i + 1 < r.size()) a = r[++i];
    char32_t b = a;
    // A hyphen makes a range only with a character after it; at the end of the rule it stands for
    // itself.
    if (i + 2 < r.size() && r[i + 1] == U'-') {
      i += 2;
      if (r[i] == U'\\' && i + 1 < r.size()) ++i;
      b = r[i];
    }
    if (c >= a && c <= b) allowed = !excluding;
  }
  return allowed;
}

// The event goes out before text_ is read, so a listener's own change to the text is kept. Filters
// run before the length limit, so refused characters use up no room.
bool TextField::simulateTyping(const std::string& typed) {
  if (!isInput() || typed.empty()) return false;
  TextEvent input("textInput", typed);
  dispatchEvent(input);
  if (input.isDefaultPrevented()) return false;
  std::u32string add = decodeUtf8(typed);
  if (restrict_) std::erase_if(add, [&](char32_t c) { return !allowedBy(*restrict_, c); });
  if (!multiline_) std::erase_if(add, [](char32_t c) { return c == U'\n' || c == U'\r'; });
  std::u32string cur = decodeUtf8(text_);
  if (maxChars_ > 0) {
    // With a limit of 4 and two characters present, room is 2; at or over the limit it is 0, which
    // avoids unsigned wraparound.
    size_t room = cur.size() >= static_cast<size_t>(maxChars_) ? 0 : maxChars_ - cur.size();
    if (add.size() > room) add.resize(room);
  }
  if (add.empty()) return false;
  text_ = encodeUtf8(cur + add);
  applyAutoSize();
  dispatchEventWith("change", true);
  return true;
}

bool TextField::simulateBackspace() {
  if (!isInput() || text_.empty()) return false;
  std::u32string cur = decodeUtf8(text_);
  // Removes a whole code point, which may be several bytes.
  cur.pop_back();
  text_ = encodeUtf8(cur);
  applyAutoSize();
  dispatchEventWith("change", true);
  return true;
}

void TextField::renderContent(cairo_t* cr, double alpha) const {
  if (background_) {
    cairo_rectangle(cr, 0, 0, boxWidth_, boxHeight_);
    cairo_set_source_rgba(cr, ((backgroundColor_ >> 16) & 0xff) / 255.0,
                          ((backgroundColor_ >> 8) & 0xff) / 255.0, (backgroundColor_ & 0xff) / 255.0, alpha);
    cairo_fill(cr);
  }
  std::string shown = text_;
  // One star per character, not per byte.
  if (password_) shown = std::string(decodeUtf8(text_).size(), '*');
  TextRenderer::draw(cr, shown, style(),
                     Rectangle(kGutter, kGutter, boxWidth_ - 2 * kGutter, boxHeight_ - 2 * kGutter), "top",
                     wordWrap_, alpha);
  if (border_) {
    // The half-pixel inset centres the one-unit line on pixel centres, so at scale 1 it stays
    // sharp and within the box.
    cairo_rectangle(cr, 0.5, 0.5, boxWidth_ - 1, boxHeight_ - 1);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, ((borderColor_ >> 16) & 0xff) / 255.0, ((borderColor_ >> 8) & 0xff) / 255.0,
                          (borderColor_ & 0xff) / 255.0, alpha);
    cairo_stroke(cr);
  }
}

}  // namespace platform::classic
