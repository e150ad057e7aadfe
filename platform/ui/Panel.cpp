/*
 * Gives a scroll container a header and footer made by factories and keeps its content clear of
 * them. initialize makes both; layoutParts pins them to the top and bottom edges at full width,
 * while contentInsets adds their heights to the paddings. draw validates them before the base
 * class draws, because those heights must be settled by the time the content area is worked out.
 */
#include "platform/ui/Panel.h"

namespace platform::ui {

const ClassInfo& Panel::staticClassInfo() {
  static const auto info = ClassBuilder<Panel>("Panel", &ScrollContainer::staticClassInfo())
                               .prop("title", &Panel::title, &Panel::setTitle)
                               .build();
  return info;
}

Panel::Panel() : headerFactory_([] { return std::make_shared<Header>(); }) {}

Panel::~Panel() = default;

// The title is also kept here, since there is no header to carry it until initialize hands it
// over.
void Panel::setTitle(const std::string& t) {
  title_ = t;
  if (header_) header_->setTitle(t);
}

void Panel::initialize() {
  ScrollContainer::initialize();
  // A factory may be empty or return null; header_ is then null and the later steps skip it.
  if (headerFactory_ && (header_ = headerFactory_())) {
    header_->addStyleName(headerStyleName());
    header_->setTitle(title_);
    // Header and footer are the panel's own children, outside the laid-out
    // content: the container's own addChildAt, past the layout's.
    Control::addChildAt(header_, numChildren());  // NOLINT(bugprone-parent-virtual-call)
  }
  if (footerFactory_ && (footer_ = footerFactory_()))
    Control::addChildAt(footer_, numChildren());  // NOLINT(bugprone-parent-virtual-call)
}

void Panel::draw() {
  if (header_) header_->validate();
  if (footer_) footer_->validate();
  ScrollContainer::draw();
}

void Panel::contentInsets(double& left, double& top, double& right, double& bottom) const {
  ScrollContainer::contentInsets(left, top, right, bottom);
  if (header_) top += header_->height();
  if (footer_) bottom += footer_->height();
}

bool Panel::isPart(const DisplayObject* child) const {
  return ScrollContainer::isPart(child) || child == header_.get() || child == footer_.get();
}

void Panel::layoutParts() {
  if (header_) {
    header_->setPosition(0, 0);
    header_->setWidth(width());
    header_->validate();
  }
  if (footer_) {
    footer_->setWidth(width());
    footer_->validate();
    // Placed after validate because y depends on the footer's final height: 90 in a panel 1294
    // high gives 1204.
    footer_->setPosition(0, height() - footer_->height());
  }
}

}  // namespace platform::ui
