#include "platform/ui/Header.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Capabilities.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/TextRenderer.h"

namespace platform::ui {

const ClassInfo& Header::staticClassInfo() {
  static const auto info = ClassBuilder<Header>("Header", &Control::staticClassInfo())
                               .prop("title", &Header::title, &Header::setTitle)
                               .build();
  return info;
}

Header::Header() : titleField_(std::make_shared<TextField>(1, 1)) {
  titleField_->setHAlign("center");
  titleField_->setVAlign("center");
  titleField_->setTouchable(false);
  addChild(titleField_);
}

Header::~Header() = default;

void Header::setTitle(const std::string& t) {
  title_ = t;
  invalidate();
}

void Header::setTitleTextFormat(const TextFormat& f) {
  titleFormat_ = f;
  invalidate();
}

void Header::setBackgroundSkin(DisplayObjectRef skin) {
  if (backgroundSkin_) removeChild(backgroundSkin_);
  backgroundSkin_ = std::move(skin);
  if (backgroundSkin_) addChildAt(backgroundSkin_, 0);
  invalidate();
}

void Header::setPadding(double v) {
  paddingTop_ = paddingRight_ = paddingBottom_ = paddingLeft_ = v;
  invalidate();
}

void Header::setPaddingTop(double v) {
  paddingTop_ = v;
  invalidate();
}

void Header::setUseExtraPaddingForOSStatusBar(bool v) {
  statusBarPadding_ = v;
  invalidate();
}

double Header::statusBarPadding() {
  const std::string& os = Capabilities::os();
  if (os.find("iPhone") == std::string::npos && os.find("iPad") == std::string::npos) return 0;
  SceneGraph* graph = SceneGraph::current();
  if (graph && graph->viewPort().y > 0) return 0;
  return std::floor(20 * Capabilities::screenDPI() / 163 + 0.5);
}

void Header::draw() {
  TextStyle style;
  style.font = titleFormat_.font;
  style.size = titleFormat_.size;
  style.color = titleFormat_.color;
  style.bold = titleFormat_.bold;
  style.align = "center";
  Rectangle text = title_.empty() ? Rectangle() : TextRenderer::measure(title_, style, 0);
  const double extra = statusBarPadding_ ? statusBarPadding() : 0;
  const double top = paddingTop_ + extra;
  setSizeInternal(paddingLeft_ + std::ceil(text.width) + paddingRight_,
                  top + std::ceil(text.height) + paddingBottom_);
  if (backgroundSkin_) {
    backgroundSkin_->setPosition(0, 0);
    backgroundSkin_->setWidth(width());
    backgroundSkin_->setHeight(height());
  }
  titleField_->setText(title_);
  titleField_->setFontName(style.font);
  titleField_->setFontSize(style.size);
  titleField_->setColor(style.color);
  titleField_->setBold(style.bold);
  titleField_->setVisible(!title_.empty());
  titleField_->setPosition(paddingLeft_, top);
  titleField_->setWidth(std::max(1.0, width() - paddingLeft_ - paddingRight_));
  titleField_->setHeight(std::max(1.0, height() - top - paddingBottom_));
}

}  // namespace platform::ui
