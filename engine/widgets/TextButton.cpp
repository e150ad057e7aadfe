/*
 * Builds a caption and a background shape once, then redraws only the background as the pointer
 * acts on it. The build waits for the stage, and the background comes after the caption because
 * the row's height is taken from the wrapped text. Disposing undoes the listeners and the callback
 * before the row leaves its parent.
 */
#include "engine/widgets/TextButton.h"

#include <cmath>

#include "platform/scene/classic/DisplayObjectContainer.h"
#include "platform/scene/classic/TextFormat.h"

namespace tarvine {

namespace {
const char* const kPointerEvents[] = {"mouseDown", "mouseOut", "mouseUp"};
}

const platform::ClassInfo& TextButton::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<TextButton>("TextButton", &platform::classic::Sprite::staticClassInfo()).build();
  return info;
}

// The height stays NaN until the row is built, so a sheet has to add the row to the stage before
// it can stack others below it.
TextButton::TextButton(double width, double size, double rowGap, std::string text, std::string type,
                       platform::Value call)
    : actualWidth(width),
      actualHeight(std::nan("")),
      fontSize(size),
      gap(rowGap),
      text_(std::move(text)),
      type_(std::move(type)),
      callBack(std::move(call)) {
  addOwnListener("addedToStage", &TextButton::onAddedToStage);
}

TextButton::~TextButton() = default;

void TextButton::onAddedToStage(platform::Event&) {
  initialization();
}

void TextButton::initialization() {
  // The guard lets initialization be called directly as well as by the stage event without
  // building twice.
  if (inited) return;
  inited = true;
  removeOwnListener("addedToStage", &TextButton::onAddedToStage);
  bool title = type_ == TYPE_TITLE;
  platform::classic::TextFormat format;
  format.font = "黑体";
  format.size = fontSize;
  format.align = "center";
  format.bold = title;
  format.color = type_ == TYPE_TOP ? 0x4C65FF : 0x555555;
  textField_ = std::make_shared<platform::classic::TextField>();
  textField_->setDefaultTextFormat(format);
  textField_->setWidth(actualWidth);
  textField_->setWordWrap(true);
  textField_->setMultiline(true);
  textField_->setAutoSize("center");
  textField_->setText(text_);
  textField_->setY(title ? 2 * gap : gap);
  textField_->setMouseEnabled(false);
  addChild(textField_);
  // The text height is read after the width, wrapping and text are set, since auto-sizing depends
  // on them. With a gap of 10 and text 30 high, a title is 70 high with its text at 20; other rows
  // are 50 high with the text at 10.
  actualHeight = textField_->height() + 2 * gap + (title ? 2 * gap : 0);
  background = std::make_shared<platform::classic::Shape>();
  // Index 0 puts the background beneath the caption added before it.
  addChildAt(background, 0);
  drawbackground(false);
  for (const char* type : kPointerEvents) addOwnListener(type, &TextButton::draw);
  addOwnListener("click", &TextButton::onClick);
}

void TextButton::draw(platform::Event& e) {
  // Leaving the row with the button held down also restores the normal look, since anything but
  // "mouseDown" draws unpressed.
  drawbackground(e.type() == "mouseDown" && type_ != TYPE_TITLE);
}

void TextButton::onClick(platform::Event&) {
  if (callBack.isFunction()) {
    platform::Value fn = callBack;  // the callback may dispose the row
    fn.call();
  }
}

void TextButton::drawbackground(bool pressed) {
  if (!background) return;
  auto& g = background->graphics();
  g.clear();
  double r = fontSize * 0.5;
  double tl = 0, tr = 0, bl = 0, br = 0;
  bool top = false, bottom = false;
  // Corners are rounded at the outer ends of a sheet and lines are drawn where a row meets a
  // neighbour; a cancel row stands alone, with four round corners and no line.
  if (type_ == TYPE_TITLE || type_ == TYPE_TOP) {
    tl = tr = r;
    bottom = true;
  } else if (type_ == TYPE_MIDDLE) {
    top = bottom = true;
  } else if (type_ == TYPE_BUTTOM) {
    bl = br = r;
    top = true;
  } else if (type_ == TYPE_CANCEL) {
    tl = tr = bl = br = r;
  } else {
    return;  // an unknown type draws nothing
  }
  g.beginFill(pressed ? 0xCCCCCC : 0xFFFFFF, 1);
  g.drawRoundRectComplex(0, 0, actualWidth, actualHeight, tl, tr, bl, br);
  g.endFill();
  // The line style is set after the fill is finished, so the separators are stroked and the
  // background gets no outline.
  g.lineStyle(fontSize / 50, 0x555555, 1);
  if (top) {
    g.moveTo(0, 0);
    g.lineTo(actualWidth, 0);
  }
  if (bottom) {
    g.moveTo(0, actualHeight);
    g.lineTo(actualWidth, actualHeight);
  }
  g.lineStyle();
}

void TextButton::dispose() {
  removeChildren();
  for (const char* type : kPointerEvents) removeOwnListener(type, &TextButton::draw);
  removeOwnListener("click", &TextButton::onClick);
  callBack = platform::Value(nullptr);
  // Leaving the parent comes last because it can drop the last reference to this row.
  if (parent()) parent()->removeChild(this);
}

}  // namespace tarvine
