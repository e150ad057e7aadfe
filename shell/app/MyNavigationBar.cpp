/*
 * Lays out a navigation bar by adding subviews: the background at creation, then a title and item
 * buttons as the setters are called. The two item rows share itemButton for title, tag and action,
 * and each keeps a running x while placing its buttons. Frames are in the bar's own coordinates,
 * so y 0 is the bar's top, not the screen's.
 */
#include "shell/app/MyNavigationBar.h"

#include "platform/native/Screen.h"
#include "shell/app/BundleImage.h"

namespace kestrova::shell {

using namespace platform::native;

std::shared_ptr<MyNavigationBar> MyNavigationBar::initWithBgImageName(const std::optional<std::string>& bgImageName,
                                                                      Action action) {
  Rect frame{0, kStatusBarHeight, Screen::mainBounds().width, kBarHeight};
  auto bar = std::make_shared<MyNavigationBar>(frame, std::move(action));
  // Without a name the image view is still added, only with no picture.
  ImageRef background = bgImageName ? BundleImage::resizedImageWithName(*bgImageName) : nullptr;
  bar->addSubview(std::make_shared<ImageView>(bar->bounds(), background));
  return bar;
}

MyNavigationBar::MyNavigationBar(Rect frame, Action action) : View(frame), action_(std::move(action)) {}

// The colour and font are read while the label is built, so setTColor and setTfont must be called
// before this; later changes do not reach a label already added. Without a font the title uses
// bold system 20, and without a colour the label keeps its own default.
void MyNavigationBar::setNavigationTitle(const std::optional<std::string>& title) {
  navigationTitle_ = title;
  auto label = std::make_shared<Label>(bounds());
  label->setBackgroundColor(Color::clear());
  label->setText(title.value_or(""));
  if (TColor_) label->setTextColor(*TColor_);
  label->setTextAlignment(TextAlignment::Center);
  label->setFont(Tfont_.value_or(Font::boldSystem(20)));
  addSubview(label);
}

void MyNavigationBar::setNavigationTitleView(const std::shared_ptr<ImageView>& titleView) {
  navigationTitleView_ = titleView;
  // Null is recorded but adds nothing.
  if (!titleView) return;
  Size own = titleView->frame().size();
  // Keeps the view's own size and centres it: a view of 100 by 20 in a bar of 375 by 44 lands at x
  // 137.5, y 12.
  titleView->setFrame({(frame().width - own.width) / 2, (frame().height - own.height) / 2, own.width, own.height});
  titleView->setContentMode(ContentMode::AspectFit);
  addSubview(titleView);
}

// The tag is what lets the shared action tell which item was touched, since every button sends the
// same one. The caller still has to set the frame, font and picture.
std::shared_ptr<Button> MyNavigationBar::itemButton(const MyNavitaionItem& item, int tag) {
  auto button = std::make_shared<Button>(ButtonType::Custom);
  button->setTitle(item.itemTitle);
  button->setTitleColor(Color::black());
  button->setTag(tag);
  if (action_) button->addTarget(action_, ControlEvent::TouchUpInside);
  return button;
}

void MyNavigationBar::setLeftItems(const std::vector<MyNavitaionItem>& items) {
  leftItems_ = items;
  // x is the right edge of the picture placed last. Two pictures of 20 by 30 in the 44-high bar
  // start at x 10 and x 40, both at y 7 and 20 high, two thirds of the picture's height.
  double x = 0;
  for (size_t k = 0; k < items.size(); ++k) {
    ImageRef image = BundleImage::resizedImageWithName(items[k].itemLeftName);
    auto button = itemButton(items[k], kLeftItemTag + int(k));
    button->setBackgroundImage(image);
    button->setTitleFont(Font::system(12));
    double iw = 0;
    if (image) {
      iw = image->size().width;
      double ih = image->size().height;
      button->setFrame({x + 10, (frame().height - ih) / 2, iw, ih * 2 / 3});
    } else {
      // With no picture there is no size to take, so the title gets a fixed 25 by 12 box and gray
      // replaces the black set by itemButton.
      button->setFrame({x + 15, (frame().height - 12) / 2, 25, 12});
      button->setTitleColor(Color::gray());
    }
    addSubview(button);
    x = x + 10 + iw;
  }
}

void MyNavigationBar::setRightItems(const std::vector<MyNavitaionItem>& items) {
  rightItems_ = items;
  // This row runs leftwards from the screen's right edge, so the first item is the rightmost. On a
  // screen 375 wide, two pictures 20 wide start at x 345 and x 315.
  double x = Screen::mainBounds().width;
  for (size_t k = 0; k < items.size(); ++k) {
    ImageRef image = BundleImage::resizedImageWithName(items[k].itemRightName);
    double iw = image ? image->size().width : 0;
    double ih = image ? image->size().height : 0;
    auto button = itemButton(items[k], kRightItemTag + int(k));
    button->setFrame({x - 10 - iw, (frame().height - ih) / 2, iw, ih * 2 / 3});
    button->setBackgroundImage(image);
    button->setTitleFont(Font::system(14));
    addSubview(button);
    // The left edge just placed becomes the right limit for the next button.
    x = button->frame().x;
  }
}

}  // namespace kestrova::shell
