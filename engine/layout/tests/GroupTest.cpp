/*
 * Checks how groups size and place their children and how panels draw their background. A base
 * group sizes children from percentages and expressions; HGroup and VGroup also stack them along
 * one axis and align them on the other. Layout needs both width and height: for a group on the
 * stage it then runs inside the setter, while a change of a child's exists flag waits for the next
 * frame. The background is an extra child of the panel that length and getChildAt leave out.
 */
#include "engine/layout/Group.h"

#include "engine/foundation/ActionScriptEval.h"
#include "engine/layout/HGroup.h"
#include "engine/layout/HGroupBox.h"
#include "platform/scene/Image.h"
#include "platform/scene/Texture.h"
#include "engine/foundation/ScriptEvalError.h"
#include "engine/layout/VGroup.h"
#include "engine/layout/tests/LayoutStage.h"
#include "platform/scene/Quad.h"

using platform::Value;
using tarvine::Group;
using tarvine::HGroup;
using tarvine::PanelControl;
using tarvine::VGroup;
using tarvine::ViewControl;

namespace {

// A child spec: "100" fixed size along the axis, "50%" a percentage, "-" hidden (100 fixed).
std::shared_ptr<ViewControl> child(const std::string& spec, bool horizontal, double cross = 40) {
  auto c = std::make_shared<ViewControl>();
  // back() needs a spec that is not empty. stod stops at the percent sign, so 50% gives 50.
  bool percent = spec.back() == '%';
  double n = spec == "-" ? 100 : std::stod(spec);
  if (horizontal) {
    percent ? c->setPercentWidth(n) : c->setWidth(n);
    c->setHeight(cross);
  } else {
    percent ? c->setPercentHeight(n) : c->setHeight(n);
    c->setWidth(cross);
  }
  // A hidden child still has its size of 100, which the stacking must leave out.
  if (spec == "-") c->setExists(false);
  return c;
}

class GroupTest : public LayoutStage {
 protected:
  template <class G>
  std::shared_ptr<G> group(std::initializer_list<const char*> children, bool horizontal) {
    auto g = std::make_shared<G>();
    // The group joins the stage before it has sizes, so nothing is laid out until the test has set
    // both.
    stage->addChild(g);
    for (const char* spec : children) g->addChild(child(spec, horizontal));
    return g;
  }
  static std::string positions(const Group& g, bool horizontal) {
    std::string out;
    for (int i = 0; i < g.length(); ++i) {
      auto& c = static_cast<ViewControl&>(*g.getChildAt(i));
      if (!out.empty()) out += " ";
      out += Value::numberToString(horizontal ? c.x() : c.y()) + "/" +
             Value::numberToString(horizontal ? c.width() : c.height());
    }
    return out;
  }
};

TEST_F(GroupTest, StackingGroupsShareOutAndPlaceTheirChildren) {
  // Rows are laid out in 300 by 300. Percentages share what fixed children leave, without taking
  // off the gaps: in the first row 300 - 100 = 200 gives 100 each, and the last child ends at 320.
  // Centring with a gap of 20 starts at (300 - 200 - 20) / 2 = 40. equally ignores gap and uses
  // (300 - 200) / 3, cut to 33; in the last row the paddings reduce the free space to 70, giving
  // 23 without shifting the start. An unknown alignment leaves the positions at 0.
  struct Case {
    bool horizontal;
    std::initializer_list<const char*> children;
    const char* settings;  // name=value pairs
    // The fraction of a gap is cut, so 7.9 puts the second child at 107. A hidden child is not
    // placed, yet centring still counts its gap: (300 - 200 - 2 * 10) / 2 = 40, not 45.
    const char* expected;  // position/size along the axis per child
  } cases[] = {
      {true, {"100", "50%", "50%"}, "gap=10 horizontalAlign=left", "0/100 110/100 220/100"},
      {true, {"100", "100"}, "gap=20 horizontalAlign=center", "40/100 160/100"},
      {true, {"100", "100"}, "gap=20 horizontalAlign=equally", "33/100 166/100"},
      {true, {"100", "100"}, "gap=20 horizontalAlign=right paddingRight=5", "75/100 195/100"},
      {true, {"100", "100"}, "", "50/100 150/100"},  // centred by default
      {true, {"100", "-", "100"}, "gap=10 horizontalAlign=left paddingLeft=4", "4/100 0/100 114/100"},
      {true, {"100", "-", "100"}, "gap=10", "40/100 0/100 150/100"},  // n counts the hidden child
      {true, {"100", "100"}, "gap=7.9 horizontalAlign=left", "0/100 107/100"},
      {true, {"100", "100"}, "horizontalAlign=sideways", "0/100 0/100"},
      {false, {"100", "100"}, "gap=20 verticalAlign=middle", "40/100 160/100"},
      {false, {"100", "100"}, "gap=5 paddingTop=3", "3/100 108/100"},  // top by default
      {false, {"100", "25%", "75%"}, "verticalAlign=bottom", "0/100 100/50 150/150"},
      {false, {"100", "100"}, "verticalAlign=equally paddingTop=10 paddingBottom=20", "23/100 146/100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    std::shared_ptr<Group> g;
    if (c.horizontal) g = group<HGroup>(c.children, true);
    else g = group<VGroup>(c.children, false);
    // Settings go first because the second size setter already runs the layout.
    applySettings(*g, c.settings);
    g->setWidth(300);
    g->setHeight(300);  // both sizes set: laid out at once
    EXPECT_EQ(positions(*g, c.horizontal), c.expected);
  }
}

TEST_F(GroupTest, CrossAlignmentAndRelativeCrossSizes) {
  auto row = group<HGroup>({"100", "100"}, true);
  // Half of the full height of 200; the bottom padding is not taken off first. It counts only for
  // the position: 200 - 10 - 100 = 90.
  static_cast<ViewControl&>(*row->getChildAt(1)).setPercentHeight(50);
  row->setStyle("verticalAlign", Value("bottom"));
  row->setPaddingBottom(10);
  row->setWidth(300);
  row->setHeight(200);
  auto& a = static_cast<ViewControl&>(*row->getChildAt(0));
  auto& b = static_cast<ViewControl&>(*row->getChildAt(1));
  EXPECT_EQ(a.y(), 150);  // 200 - 10 - 40
  EXPECT_EQ(b.height(), 100);
  EXPECT_EQ(b.y(), 90);

  auto column = group<VGroup>({"100"}, false);
  column->setHorizontalAlign("center");
  EXPECT_EQ(column->getStyle("horizontalAlign"), Value("center"));
  EXPECT_EQ(column->verticalAlign(), "top");
  column->setWidth(300);
  column->setHeight(300);
  // (300 - 40) / 2 = 130, where 40 is the cross size child() gives by default.
  EXPECT_EQ(static_cast<ViewControl&>(*column->getChildAt(0)).x(), 130);
  // A gap given as text is turned into a number and cut the same way.
  column->setConstraintValue("gap", Value("7.9"));
  EXPECT_EQ(column->gap(), 7);
}

TEST_F(GroupTest, BaseGroupSizesChildrenFromPercentagesAndExpressions) {
  auto g = std::make_shared<Group>();
  Value context = Value::map({{"unit", Value(30)}});
  g->setContext(context);
  stage->addChild(g);
  auto byPercent = child("50%", true);
  // Wins over the fixed height of 40 set by child(): 25 % of 200 is 50.
  byPercent->setPercentHeight(25);
  auto byExpression = std::make_shared<ViewControl>();
  byExpression->setContext(context);
  byExpression->setEvalWidth(Value("unit * 2"));
  byExpression->setEvalHeight(Value("'tall'"));  // not a number: 0, ignored
  byExpression->setHeight(5);
  byExpression->setLeft(12);
  g->addChild(byPercent);
  g->addChild(byExpression);
  g->setWidth(400);
  g->setHeight(200);  // laid out at once
  EXPECT_EQ(byPercent->width(), 200);
  EXPECT_EQ(byPercent->height(), 50);
  EXPECT_EQ(byExpression->width(), 60);
  EXPECT_EQ(byExpression->height(), 5);
  EXPECT_EQ(byExpression->x(), 0);  // the child places itself on its own turn
  frame();
  EXPECT_EQ(byExpression->x(), 12);

  context.set("unit", Value(40));  // re-evaluated at every layout
  // The child shares the context map, so it sees the new unit: 40 * 2 = 80.
  g->setWidth(401);
  EXPECT_EQ(byExpression->width(), 80);

  byExpression->setEvalWidth(Value("nope("));
  // Since layout runs inside the setter, a failing expression throws out of setWidth.
  EXPECT_THROW(g->setWidth(402), tarvine::ScriptEvalError);
}

TEST_F(GroupTest, ExistsChangesRelayOutStackingGroupsOnTheNextFrame) {
  auto row = group<HGroup>({"100", "100"}, true);
  row->setStyle("horizontalAlign", Value("left"));
  row->setWidth(300);
  row->setHeight(100);
  auto& first = static_cast<ViewControl&>(*row->getChildAt(0));
  auto& second = static_cast<ViewControl&>(*row->getChildAt(1));
  EXPECT_EQ(second.x(), 100);
  first.setExists(false);
  // The second child keeps its old place until the frame has run.
  EXPECT_EQ(second.x(), 100);
  frame();
  EXPECT_EQ(second.x(), 0);
}

// A child hidden while its group was resized comes back sized by the
// group's new size on the next frame, in the base group and the stacking ones.
TEST_F(GroupTest, AChildComingBackIntoTheLayoutIsSizedByTheGroup) {
  struct Row {
    const char* name;
    // A plain function pointer, so the lambdas may capture nothing and must return exactly
    // shared_ptr<Group>; hence the casts for the derived groups.
    std::shared_ptr<Group> (*make)();
  };
  const Row rows[] = {
      {"Group", [] { return std::make_shared<Group>(); }},
      {"HGroup", [] { return std::static_pointer_cast<Group>(std::make_shared<HGroup>()); }},
      {"VGroup", [] { return std::static_pointer_cast<Group>(std::make_shared<VGroup>()); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto g = row.make();
    stage->addChild(g);
    auto c = std::make_shared<ViewControl>();
    c->setPercentWidth(50);
    c->setPercentHeight(50);
    g->addChild(c);
    g->setWidth(200);
    g->setHeight(100);
    frame();
    ASSERT_EQ(c->width(), 100);
    ASSERT_EQ(c->height(), 50);
    c->setExists(false);
    // The group is resized while the child is out, so the child's 100 by 50 is stale when it
    // returns: half of 400 by 300 is 200 by 150.
    g->setWidth(400);
    g->setHeight(300);
    frame();
    EXPECT_EQ(c->width(), 100) << "left alone while out of the layout";
    c->setExists(true);
    frame();
    EXPECT_EQ(c->width(), 200);
    EXPECT_EQ(c->height(), 150);
    stage->removeChild(g.get());
  }
}

TEST_F(GroupTest, NonLayoutChildrenStopSizingButNotPlacement) {
  auto g = std::make_shared<Group>();
  stage->addChild(g);
  // A Quad is a display object but not a view the layout can size. Setting the width alone lays
  // out nothing; the height completes the size, and the layout then throws.
  g->addChild(std::make_shared<platform::Quad>(10, 10));
  g->setWidth(100);
  EXPECT_THROW(g->setHeight(100), std::runtime_error);
}

TEST_F(GroupTest, PrepareSizesOnlyGroupsByPercentages) {
  auto column = std::make_shared<VGroup>();
  column->setWidth(200);
  column->setHeight(300);
  auto fixed = child("100", false);
  auto inner = std::make_shared<Group>();
  inner->setPercentHeight(50);
  inner->setPercentWidth(50);
  auto plainPercent = child("50%", false);
  // The children are passed as a list and never added to the column, so their new sizes come from
  // this call alone.
  column->prepareDislplayList1({fixed, inner, plainPercent});
  EXPECT_EQ(inner->height(), 100);  // (300 - 100 - 0) * 50 %
  EXPECT_EQ(inner->width(), 100);
  // A plain view is left unsized here, although it asks for the same percentage as inner.
  EXPECT_EQ(plainPercent->height(), 0);

  auto base = std::make_shared<Group>();
  base->setWidth(200);
  base->setHeight(300);
  auto again = std::make_shared<Group>();
  again->setPercentHeight(50);
  base->prepareDislplayList1({fixed, again});
  // The base group does not stack, so fixed takes nothing away: half of 300 is 150.
  EXPECT_EQ(again->height(), 150);
}

class PanelTest : public LayoutStage {};

TEST_F(PanelTest, BackgroundIsMadeOnceAndSkippedByChildAccess) {
  auto sized = std::make_shared<PanelControl>();
  sized->setBackgroundColor(0x336699);
  sized->setBackgroundAlpha(0.5);
  sized->setWidth(80);
  sized->setHeight(60);
  stage->addChild(sized);  // placed and drawn at once on arrival
  auto bg = std::dynamic_pointer_cast<platform::Quad>(sized->background());
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->color(), 0x336699u);
  EXPECT_EQ(bg->alpha(), 0.5);
  EXPECT_EQ(sized->numChildren(), 1);
  EXPECT_EQ(sized->length(), 0);

  std::vector<std::shared_ptr<ViewControl>> content;
  for (int i = 0; i < 3; ++i) content.push_back(sized->addChild(std::make_shared<ViewControl>()));
  EXPECT_EQ(sized->length(), 3);
  EXPECT_EQ(sized->getChildAt(0), content[0]);

  sized->setBackgroundColor(0x000000);  // no effect on the existing background
  sized->setWidth(160);
  frame();
  EXPECT_EQ(sized->background(), bg);
  EXPECT_EQ(bg->color(), 0x336699u);
  // The quad is resized rather than made again, which is why its colour stays.
  EXPECT_EQ(bg->width(), 160);

  auto later = std::make_shared<PanelControl>();
  later->setBackgroundColor(0x112233);
  stage->addChild(later);
  // Without sizes nothing can be drawn; once both are set, the background comes with the next
  // frame.
  EXPECT_FALSE(later->background());
  later->setWidth(10);
  later->setHeight(10);
  frame();
  EXPECT_TRUE(later->background());

  auto none = std::make_shared<PanelControl>();
  none->setBackgroundColor(PanelControl::NO_COLOR);
  // Without a colour, even a rounded corner brings no background.
  none->setTopLeftRadius(5);
  none->setWidth(10);
  none->setHeight(10);
  stage->addChild(none);
  EXPECT_FALSE(none->background());
}

TEST_F(PanelTest, RemoveAllTakesTheBackgroundToo) {
  auto g = std::make_shared<Group>();
  g->setBackgroundColor(0x00FF00);
  g->setWidth(50);
  g->setHeight(50);
  stage->addChild(g);
  g->addChild(std::make_shared<ViewControl>());
  ASSERT_EQ(g->numChildren(), 2);
  g->removeAll();
  EXPECT_EQ(g->numChildren(), 0);
  EXPECT_EQ(g->length(), 0);
  // With the background gone, no place may be held back for it: the new child has to be found at
  // index 0.
  auto fresh = g->addChild(std::make_shared<ViewControl>());
  EXPECT_EQ(g->getChildAt(0), fresh);
}

TEST_F(PanelTest, RemoveAllDisposesTheBackgroundOnlyWhenAsked) {
  struct Case {
    bool dispose;
    double radius;  // 0: a solid quad; else a rounded background drawn into a texture
  };
  // Both flags are run with both kinds of background, since a rounded one has a texture that must
  // follow the flag too.
  for (const Case& c : {Case{false, 0}, Case{true, 0}, Case{false, 8}, Case{true, 8}}) {
    auto g = std::make_shared<Group>();
    g->setBackgroundColor(0x00FF00);
    g->setTopLeftRadius(c.radius);
    g->setWidth(50);
    g->setHeight(50);
    stage->addChild(g);
    auto child = std::make_shared<ViewControl>();
    g->addChild(child);
    // Held here so that its state can still be read after the group has let go of it.
    platform::DisplayObjectRef background = g->background();
    ASSERT_TRUE(background);
    // A solid quad is not an Image, so drawn stays null for a radius of 0.
    auto image = std::dynamic_pointer_cast<platform::Image>(background);
    auto drawn = image ? std::dynamic_pointer_cast<platform::ConcreteTexture>(image->texture()) : nullptr;
    ASSERT_EQ(drawn != nullptr, c.radius > 0);
    g->removeAll(c.dispose);
    EXPECT_EQ(g->numChildren(), 0);
    EXPECT_EQ(background->isDisposed(), c.dispose) << c.radius;
    EXPECT_EQ(child->isDisposed(), c.dispose);
    if (drawn) {
      EXPECT_EQ(drawn->isDisposed(), c.dispose);
    }
  }
}

TEST_F(PanelTest, RoundedBackgroundIsATextureStretchedAndRestored) {
  auto panel = std::make_shared<PanelControl>();
  panel->setBackgroundColor(0xFF0000);
  panel->setBackgroundAlpha(1);
  panel->setTopLeftRadius(10);
  panel->setWidth(40);
  panel->setHeight(30);
  stage->addChild(panel);
  auto image = std::dynamic_pointer_cast<platform::Image>(panel->background());
  ASSERT_TRUE(image);
  auto texture = std::dynamic_pointer_cast<platform::ConcreteTexture>(image->texture());
  ASSERT_TRUE(texture);
  auto pixels = texture->pixels();
  EXPECT_EQ(pixels->width(), 40);
  EXPECT_EQ(pixels->getPixel32(0, 0) >> 24, 0u);  // the rounded corner is transparent
  // Corners without a radius stay square and opaque: the alpha byte FF stands before the red.
  EXPECT_EQ(pixels->getPixel32(39, 0), 0xFFFF0000u);
  EXPECT_EQ(pixels->getPixel32(0, 29), 0xFFFF0000u);

  panel->setWidth(80);  // stretched, not redrawn
  frame();
  EXPECT_EQ(image->width(), 80);
  EXPECT_EQ(texture->pixelWidth(), 40);

  panel->setBackgroundColor(0x0000FF);  // the restore draws from the values of that moment
  // Restoring draws the panel again, so the colour set after the first drawing shows only now. A
  // solid quad, by contrast, kept its first colour in the test of the plain background.
  EXPECT_GE(platform::ConcreteTexture::loseAndRestoreAll(), 1);
  EXPECT_EQ(texture->pixels()->getPixel32(39, 15), 0xFF0000FFu);

  auto thin = std::make_shared<PanelControl>();
  thin->setBackgroundColor(0x00FF00);
  thin->setBottomRightRadius(2);
  thin->setWidth(0.5);
  thin->setHeight(10);
  stage->addChild(thin);  // below one pixel: no background yet
  EXPECT_FALSE(thin->background());
}

TEST_F(PanelTest, BubbleIsRedrawnBelowTheGroupAtEveryRelayout) {
  auto box = std::make_shared<tarvine::HGroupBox>();
  box->setBackgroundColor(0x202020);
  box->setHump(10);
  box->setWidth(100);
  box->setHeight(40);
  stage->addChild(box);
  auto image = std::dynamic_pointer_cast<platform::Image>(box->background());
  ASSERT_TRUE(image);
  // The group's height of 40 plus the hump of 10, which hangs below the group's own area.
  EXPECT_EQ(image->height(), 50);
  auto first = image->texture();
  auto pixels = std::dynamic_pointer_cast<platform::ConcreteTexture>(first)->pixels();
  // Row 45 lies in the strip from 40 to 50, where the pointer is filled around column 20 and
  // column 60 stays transparent.
  EXPECT_EQ(pixels->getPixel32(20, 45) >> 24, 255u);  // inside the pointer, centred at 40 / 2
  EXPECT_EQ(pixels->getPixel32(60, 45) >> 24, 0u);

  box->setWidth(120);
  frame();
  // The Image stays while its texture is replaced, so a reference kept to the old texture is out
  // of date after a relayout.
  EXPECT_NE(image->texture(), first);
  EXPECT_EQ(box->background(), image);
  EXPECT_EQ(image->width(), 120);

  auto flat = std::make_shared<tarvine::HGroupBox>();  // no hump: a plain rectangle
  flat->setBackgroundColor(0x202020);
  flat->setWidth(50);
  flat->setHeight(20);
  stage->addChild(flat);
  ASSERT_TRUE(flat->background());
  EXPECT_EQ(flat->background()->height(), 20);
}

}  // namespace
