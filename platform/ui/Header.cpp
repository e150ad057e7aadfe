/*
 * Builds a title bar whose height follows the taller of its title and its items, and whose
 * measured width follows the title alone. The setters store their input and invalidate; draw()
 * then validates the items, measures, settles the size and only afterwards places the background,
 * the title and both item rows. rowWidth() and placeRow() share the same rule for gaps and null
 * entries, so a row is centred by the width it really takes.
 */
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
  // Index 0 keeps the background beneath the title and the items.
  if (backgroundSkin_) addChildAt(backgroundSkin_, 0);
  invalidate();
}

// An old item is removed only if it still belongs to this header, so one that has since moved to
// another parent stays there. An item present in both lists is removed and added again. Null
// entries are kept in the list but skipped wherever it is used.
void Header::replaceItems(std::vector<DisplayObjectRef>& side, std::vector<DisplayObjectRef> items) {
  for (const auto& item : side)
    if (item && item->parent() == this) removeChild(item);
  side = std::move(items);
  for (const auto& item : side)
    if (item) addChild(item);
  invalidate();
}

void Header::setLeftItems(std::vector<DisplayObjectRef> items) { replaceItems(leftItems_, std::move(items)); }

void Header::setCenterItems(std::vector<DisplayObjectRef> items) { replaceItems(centerItems_, std::move(items)); }

// Gaps lie only between items: widths 30 and 50 with a gap of 10 give 90, while a single item adds
// no gap.
double Header::rowWidth(const std::vector<DisplayObjectRef>& items) const {
  double w = 0;
  int n = 0;
  for (const auto& item : items) {
    if (!item) continue;
    w += item->width();
    ++n;
  }
  return n > 1 ? w + gap_ * (n - 1) : w;
}

void Header::placeRow(const std::vector<DisplayObjectRef>& items, double x, double top, double bottom) const {
  for (const auto& item : items) {
    if (!item) continue;
    // With top 10, bottom 110 and an item 40 high, y is 10 + (100 - 40) / 2 = 40. An item taller
    // than the space sticks out equally above and below.
    item->setPosition(x, top + (bottom - top - item->height()) / 2);
    x += item->width() + gap_;
  }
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

// A viewport that starts below the top of the screen needs no extra room. Otherwise the height is
// rounded to a whole number: 326 dpi gives 40, and 401 dpi gives 49.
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
  double itemHeight = 0;
  for (const auto* side : {&leftItems_, &centerItems_})
    for (const auto& item : *side) {
      if (!item) continue;
      // Brings an item's pending changes into its height before it is measured; an item not yet
      // initialized is left as it is.
      if (auto* control = dynamic_cast<Control*>(item.get())) control->validate();
      itemHeight = std::max(itemHeight, item->height());
    }
  // Must come before any placement, since everything below reads width() and height(), which an
  // explicit size or a minimum may have changed.
  setSizeInternal(paddingLeft_ + std::ceil(text.width) + paddingRight_,
                  top + std::max(std::ceil(text.height), std::ceil(itemHeight)) + paddingBottom_);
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
  // The floor of 1 keeps the field's size positive when the paddings use up the whole header.
  titleField_->setWidth(std::max(1.0, width() - paddingLeft_ - paddingRight_));
  titleField_->setHeight(std::max(1.0, height() - top - paddingBottom_));
  const double bottom = height() - paddingBottom_;
  placeRow(leftItems_, paddingLeft_, top, bottom);
  // The centre row is centred on the full width, whatever the side paddings or the left items are.
  placeRow(centerItems_, (width() - rowWidth(centerItems_)) / 2, top, bottom);
}

}  // namespace platform::ui
