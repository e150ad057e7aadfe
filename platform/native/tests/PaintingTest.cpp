/*
 * Paints view trees into bitmaps and checks the result, once as a whole against a stored reference
 * picture and otherwise at chosen pixels. buildScreen fills the fixture's window, and Snapshot
 * renders it at a given scale, so a pixel position is a window point times that scale. The tests
 * that follow check hiding, clipping and the geometry of images, the last two without painting.
 */
#include <gtest/gtest.h>

#include "platform/native/Button.h"
#include "platform/native/ImageView.h"
#include "platform/native/Label.h"
#include "platform/native/PageControl.h"
#include "platform/native/Snapshot.h"
#include "platform/native/TextField.h"
#include "platform/native/tests/NativeTestSupport.h"
#include "platform/scene/ImageCompare.h"

namespace platform::native {
namespace {

using testing::NativeTest;

class PaintingTest : public NativeTest {
 protected:
  // The expected values are plain RGB, without the alpha byte that the fill colours carry in
  // front.
  static uint32_t rgbAt(const BitmapData& b, int x, int y) { return b.getPixel(x, y); }

  // A screen of every kind of view.
  void buildScreen() {
    window->setBackgroundColor(Color::white());
    auto bar = View::make(Rect{0, 20, 375, 44});
    bar->setBackgroundColor(Color::rgb(255, 94, 96));
    auto title = View::make<Label>(Rect{0, 0, 375, 44});
    title->setText("登录");
    title->setFont(Font::boldSystem(15));
    title->setTextColor(Color::white());
    title->setTextAlignment(TextAlignment::Center);
    bar->addSubview(title);
    window->addSubview(bar);

    // A 20 x 20 picture: blue with a red left half, aspect-fit into a wide box.
    auto pixels = BitmapData::create(20, 20, true, 0xFF2040C0);
    // Two different halves make a mirrored or shifted picture visible to the pixel checks.
    pixels->fillRect(Rectangle(0, 0, 10, 20), 0xFFE02020);
    // Aspect fit scales by min(175 / 20, 50 / 20) = 2.5, so the picture is 50 x 50 and spans x
    // 162.5 to 212.5, with the colours meeting at 187.5.
    auto logo = std::make_shared<ImageView>(Rect{100, 80, 175, 50}, std::make_shared<Image>(pixels));
    logo->setContentMode(ContentMode::AspectFit);
    // Shows in the margins that aspect fit leaves on both sides of the picture.
    logo->setBackgroundColor(Color::rgb(230, 230, 230));
    window->addSubview(logo);

    auto field = std::make_shared<TextField>(Rect{30, 150, 315, 40});
    field->setPlaceholder("请输入手机号");
    field->setBackgroundColor(Color::rgb(245, 245, 245));
    window->addSubview(field);
    auto secret = std::make_shared<TextField>(Rect{30, 200, 315, 40});
    secret->setText("abc");
    secret->setSecureTextEntry(true);
    window->addSubview(secret);

    auto button = std::make_shared<Button>(ButtonType::Custom, Rect{30, 260, 315, 44});
    // Caps of 12 and 7 leave one column (25 - 2 * 12) and one row (15 - 2 * 7) in the middle to be
    // stretched.
    button->setBackgroundImage(Image::filled({25, 15}, 0xFFFD622A)->stretchable(12, 7));
    button->setTitle("登 录");
    window->addSubview(button);

    auto dots = std::make_shared<PageControl>(Rect{137.5, 330, 100, 30});
    dots->setNumberOfPages(3);
    dots->setCurrentPage(1);
    dots->setCurrentPageIndicatorTintColor(Color::rgb(253, 98, 42));
    dots->setPageIndicatorTintColor(Color::rgb(189, 189, 189));
    window->addSubview(dots);

    auto toast = View::make(Rect{0, 0, 216.67, 40});
    toast->setCenter({187.5, 598});
    toast->setBackgroundColor(Color::black());
    toast->setAlpha(0.7);
    // Half the height of 40, so the ends of the toast are half circles.
    toast->setCornerRadius(20);
    toast->setClipsToBounds(true);
    auto text = View::make<Label>(Rect{0, 0, 216.67, 40});
    text->setText("网络异常！请点击重新加载。");
    text->setFont(Font::system(15));
    text->setTextColor(Color::white());
    text->setTextAlignment(TextAlignment::Center);
    toast->addSubview(text);
    window->addSubview(toast);
  }
};

TEST_F(PaintingTest, ScreenMatchesItsReferencePicture) {
  buildScreen();
  // At scale 1 a point is one pixel, hence the window's own size below.
  auto picture = Snapshot::render(*window, {1});
  ASSERT_EQ(picture->width(), 375);
  ASSERT_EQ(picture->height(), 667);
  std::string why;
  EXPECT_TRUE(matchesReference(*picture, std::string(ANIMORA_SOURCE_DIR) + "/platform/native/tests/reference/screen.png",
                               std::string(ANIMORA_TEST_OUTPUT_DIR) + "/screen.png", 8, 0.005, &why))
      << why;
}

TEST_F(PaintingTest, ColoursFramesAndModesLandWhereTheViewsSay) {
  buildScreen();
  auto p = Snapshot::render(*window, {2});
  EXPECT_EQ(rgbAt(*p, 4, 42), 0xFF5E60u);     // the bar, (2, 21) points
  EXPECT_EQ(rgbAt(*p, 4, 38), 0xFFFFFFu);     // above it, the window's white
  // The logo: a 50-point square centred in the 175 x 50 box, red then blue.
  EXPECT_EQ(rgbAt(*p, 2 * 100 + 4, 2 * 100), 0xE6E6E6u);   // box margin
  // This point and the next lie 2.5 points inside the picture's left and right edges, so a picture
  // fitted too small or off centre would fail one of them.
  EXPECT_EQ(rgbAt(*p, 2 * 165, 2 * 105), 0xE02020u);       // left half
  EXPECT_EQ(rgbAt(*p, 2 * 210, 2 * 105), 0x2040C0u);       // right half
  // Stretched background: the caps keep their colour over the whole button.
  EXPECT_EQ(rgbAt(*p, 2 * 32, 2 * 262), 0xFD622Au);
  // Two points inside the button's bottom-right corner (345, 304), where only a cap drawn in the
  // right place gives the colour.
  EXPECT_EQ(rgbAt(*p, 2 * 343, 2 * 302), 0xFD622Au);
  // The toast at alpha 0.7 over white: 77 grey, the rounded corner left white.
  EXPECT_EQ(rgbAt(*p, 2 * 100, 2 * 582), 0x4C4C4Cu);
  // The toast's box starts at x 187.5 - 216.67 / 2 = 79.17 and y 578, so this point is inside the
  // box but outside the rounded corner.
  EXPECT_EQ(rgbAt(*p, 2 * 80, 2 * 578) , 0xFFFFFFu);
}

TEST_F(PaintingTest, HiddenAndOffscreenViewsAreNotPainted) {
  window->setBackgroundColor(Color::white());
  auto hidden = View::make(Rect{0, 0, 100, 100});
  hidden->setBackgroundColor(Color::black());
  hidden->setHidden(true);
  window->addSubview(hidden);
  auto clipped = View::make(Rect{200, 0, 50, 50});
  clipped->setClipsToBounds(true);
  // In the window the child covers 240 to 290 across and 40 to 90 down. Its parent ends at (250,
  // 50), so (245, 45) is black while (255, 55) is cut away.
  auto child = View::make(Rect{40, 40, 50, 50});
  child->setBackgroundColor(Color::black());
  clipped->addSubview(child);
  window->addSubview(clipped);
  auto p = Snapshot::render(*window, {1});
  EXPECT_EQ(rgbAt(*p, 50, 50), 0xFFFFFFu);
  EXPECT_EQ(rgbAt(*p, 245, 45), 0x000000u);
  EXPECT_EQ(rgbAt(*p, 255, 55), 0xFFFFFFu);
}

TEST_F(PaintingTest, AspectFitKeepsProportions) {
  struct Case {
    Size box, image;
    Rect expected;
  };
  // The smaller ratio sets the scale and the rest is split evenly. For 120 x 30 in 60 x 60 that is
  // min(0.5, 2) = 0.5, giving 60 x 15 at y (60 - 15) / 2 = 22.5.
  for (const Case& c : {Case{{100, 10000}, {100, 40}, {0, 4980, 100, 40}},
                        Case{{200, 100}, {50, 50}, {50, 0, 100, 100}},
                        Case{{60, 60}, {120, 30}, {0, 22.5, 60, 15}}}) {
    ImageView v(Rect{0, 0, c.box.width, c.box.height}, Image::filled(c.image, 0xFF000000));
    v.setContentMode(ContentMode::AspectFit);
    EXPECT_EQ(v.imageRect(), c.expected);
  }
}

TEST_F(PaintingTest, StretchableCapsAreWholePoints) {
  auto img = Image::filled({25, 15}, 0xFF000000)->stretchable(12, 7);
  EXPECT_EQ(img->leftCapWidth(), 12);
  EXPECT_EQ(img->topCapHeight(), 7);
  // Setting caps leaves the image's own size alone.
  EXPECT_EQ(img->size(), (Size{25, 15}));
  // A file that cannot be loaded gives null and no exception, so callers have to check.
  EXPECT_EQ(Image::fromFile("/no/such/image.png"), nullptr);
}

}  // namespace
}  // namespace platform::native
