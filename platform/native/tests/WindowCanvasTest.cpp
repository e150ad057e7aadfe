// The window's kept picture paints again only what its views changed: a
// change in one view repaints that view's rectangle (its old one too when
// it moved, hid or left), an idle window repaints nothing, and the picture
// is always the same as a full painting of the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/native/Label.h"
#include "platform/native/ScrollView.h"
#include "platform/native/Snapshot.h"
#include "platform/native/WindowCanvas.h"
#include "platform/native/tests/NativeTestSupport.h"

namespace platform::native {
namespace {

using testing::NativeTest;

// The views are placed so that each damage rule has somewhere to show. The badge ends at y 80
// while its header ends at 60, the card stands clear of everything else, and the row lies inside a
// scrolling, clipping list. Positions are in points on a 375 by 667 window.
class WindowCanvasTest : public NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    window->setBackgroundColor(Color::white());
    header = View::make(Rect{0, 0, 375, 60});
    header->setBackgroundColor(Color{0.9, 0.3, 0.3, 1});
    title = std::make_shared<Label>(Rect{20, 15, 200, 30});
    title->setText("动画广场");
    header->addSubview(title);
    badge = View::make(Rect{330, 50, 30, 30});  // reaches below the header
    badge->setBackgroundColor(Color{0.2, 0.6, 0.2, 1});
    badge->setCornerRadius(15);
    header->addSubview(badge);
    window->addSubview(header);
    card = View::make(Rect{10, 100, 355, 120});
    card->setBackgroundColor(Color{0.4, 0.6, 0.9, 1});
    window->addSubview(card);
    list = std::make_shared<ScrollView>(Rect{0, 300, 375, 200});
    list->setContentSize({375, 600});
    // Clipping bounds the damage as well as the drawing. The row shows at window y 450 to 490;
    // moved to y 180 in the list it would reach 520, but the list ends at 500, so the expected
    // rectangle is 450 to 500.
    list->setClipsToBounds(true);
    row = std::make_shared<Label>(Rect{10, 150, 300, 40});
    row->setText("雨中散步");
    row->setBackgroundColor(Color{0.95, 0.95, 0.8, 1});
    list->addSubview(row);
    window->addSubview(list);
  }

  // The picture equals the window painted whole, pixel for pixel.
  void expectSameAsFullPainting(const WindowCanvas& canvas) {
    const auto full = Snapshot::render(*window, kScale);
    const auto& kept = canvas.picture();
    // The sizes are asserted first because the loop reads both pictures at the same coordinates.
    ASSERT_EQ(kept->width(), full->width());
    ASSERT_EQ(kept->height(), full->height());
    // Differences are counted and checked once, as a check per pixel could report about a million
    // failures.
    int differing = 0;
    for (int y = 0; y < full->height(); ++y)
      for (int x = 0; x < full->width(); ++x) differing += kept->getPixel32(x, y) != full->getPixel32(x, y);
    EXPECT_EQ(differing, 0);
  }

  // A rectangle of window points as the canvas widens it to pixels.
  static PixelRect pixels(Rect r) {
    // Rounds outward to whole pixels, adds one more on each side and cuts at the window's edges.
    // The card {10, 100, 355, 120} becomes x 19 to 731 and y 199 to 441, that is {19, 199, 712,
    // 242}. The results are compared for equality, so this must match the canvas's own widening
    // exactly.
    const int x0 = std::max(0, static_cast<int>(std::floor(r.x * 2)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(r.y * 2)) - 1);
    const int x1 = std::min(750, static_cast<int>(std::ceil(r.maxX() * 2)) + 1);
    const int y1 = std::min(1334, static_cast<int>(std::ceil(r.maxY() * 2)) + 1);
    return {x0, y0, x1 - x0, y1 - y0};
  }

  // The literals 2, 750 and 1334 in pixels() and in the tests follow from this scale; change them
  // together.
  static constexpr PixelsPerPoint kScale{2};
  ViewRef header, badge, card;
  std::shared_ptr<Label> title, row;
  std::shared_ptr<ScrollView> list;
};

TEST_F(WindowCanvasTest, PaintsEverythingFirstThenNothingWhileIdle) {
  WindowCanvas canvas(window, kScale);
  // A new canvas has no earlier picture to build on, so its first repaint covers the whole window.
  EXPECT_EQ(canvas.repaint(), (std::vector<PixelRect>{{0, 0, 750, 1334}}));
  expectSameAsFullPainting(canvas);
  EXPECT_TRUE(canvas.repaint().empty());
  title->setText("动画广场");  // the value it holds: no change
  card->setFrame(card->frame());
  EXPECT_TRUE(canvas.repaint().empty());
  canvas.repaintAll();
  EXPECT_EQ(canvas.repaint().size(), 1u);
}

TEST_F(WindowCanvasTest, AChangeRepaintsOnlyItsViewsRectangles) {
  // The change is a function, not a finished action, because SetUp() replaces the views before
  // each case. The lambdas reach the views through the fixture and so act on the ones that exist
  // when they are called.
  struct Case {
    std::string what;
    std::function<void()> change;
    std::function<std::vector<Rect>()> expected;  // in window points
  };
  // Damage that overlaps is joined: the card at y 100 to 220 moved to 110 to 230 gives one
  // rectangle of height 130, while a move to 240 leaves a gap and gives two. Fading the header
  // also changes the badge drawn below it, so its rectangle runs to y 80, not 60.
  const std::vector<Case> cases = {
      {"a label's text", [&] { title->setText("我的动画"); }, [&] { return std::vector<Rect>{{20, 15, 200, 30}}; }},
      {"a background", [&] { card->setBackgroundColor(Color{0.1, 0.1, 0.1, 1}); },
       [&] { return std::vector<Rect>{{10, 100, 355, 120}}; }},
      {"a move: its old and new places", [&] { card->setFrame(Rect{10, 240, 355, 40}); },
       [&] { return std::vector<Rect>{{10, 100, 355, 120}, {10, 240, 355, 40}}; }},
      {"a move onto its old place: one rectangle", [&] { card->setFrame(Rect{10, 110, 355, 120}); },
       [&] { return std::vector<Rect>{{10, 100, 355, 130}}; }},
      {"hidden: where it was", [&] { card->setHidden(true); }, [&] { return std::vector<Rect>{{10, 100, 355, 120}}; }},
      {"a parent faded: its subviews too, out of its frame",
       [&] { header->setAlpha(0.5); }, [&] { return std::vector<Rect>{{0, 0, 375, 80}}; }},
      {"removed: where it was", [&] { badge->removeFromSuperview(); }, [&] { return std::vector<Rect>{{330, 50, 30, 30}}; }},
      {"in a scrolled list: where it shows", [&] {
         // Scrolling changes all that the list shows, so its whole frame is damaged. The row now
         // shows at 300 + 150 - 100 = 350, inside that frame, and its new text adds no rectangle
         // of its own.
         list->setContentOffset({0, 100});
         row->setText("下雨了");
       }, [&] { return std::vector<Rect>{{0, 300, 375, 200}}; }},
      {"in a list: clipped to the list", [&] { row->setFrame(Rect{10, 180, 300, 40}); },
       [&] { return std::vector<Rect>{{10, 450, 300, 50}}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();  // a fresh window each case
    WindowCanvas canvas(window, kScale);
    // Uses up the first full painting, so that the next repaint() returns the change alone.
    canvas.repaint();
    c.change();
    std::vector<PixelRect> expected;
    for (const Rect& r : c.expected()) expected.push_back(pixels(r));
    const std::vector<PixelRect> painted = canvas.repaint();
    // The order of the rectangles is left open. Equal counts, with each expected rectangle found,
    // rule out extra painting.
    EXPECT_EQ(painted.size(), expected.size());
    for (const auto& p : expected)
      EXPECT_NE(std::find(painted.begin(), painted.end(), p), painted.end())
          << p.x << "," << p.y << " " << p.width << "x" << p.height;
    expectSameAsFullPainting(canvas);
  }
}

// The window keeps a bounded list: many scattered changes are merged into
// a few rectangles that cover them all.
TEST_F(WindowCanvasTest, ManyScatteredChangesStayAFewRectangles) {
  WindowCanvas canvas(window, kScale);
  canvas.repaint();
  std::vector<ViewRef> dots;
  for (int i = 0; i < 20; ++i) {
    // Each dot lies 18 points right of and 30 above the one before and is 8 wide, so no two touch
    // even after widening. The last one, at x 352 and y 70, is still inside the window.
    auto dot = View::make(Rect{10.0 + i * 18, 640.0 - i * 30, 8, 8});
    window->addSubview(dot);
    dots.push_back(dot);
  }
  for (const auto& dot : dots) dot->setBackgroundColor(Color{0, 0, 1, 1});
  const auto painted = canvas.repaint();
  EXPECT_LE(painted.size(), Window::kDamageRects);
  // Merged rectangles no longer equal a dot's own, so each dot only has to lie wholly within one
  // painted rectangle.
  for (const auto& dot : dots) {
    const PixelRect d = pixels(dot->frame());
    EXPECT_TRUE(std::any_of(painted.begin(), painted.end(), [&](const PixelRect& p) {
      return p.x <= d.x && p.y <= d.y && p.x + p.width >= d.x + d.width && p.y + p.height >= d.y + d.height;
    })) << d.x << "," << d.y;
  }
  expectSameAsFullPainting(canvas);
}

}  // namespace
}  // namespace platform::native
