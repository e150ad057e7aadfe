/*
 * Builds layout templates from short XML texts and checks the view tree, sizes, script context and
 * controllers that come out. The fixture's build() makes a template for a profile size, parses its
 * layout, subscribes to the creation event and then adds the template to the stage, during which
 * creation is reported. Controllers and that listener write to one shared journal, so the order of
 * events can be compared as a list. Dimen::adaptiveScale and the view registry are shared too: the
 * scale is put back to 1 before each test, and a replaced registration has to be restored by the
 * test that changed it.
 */
#include "engine/layout/UITemplate.h"

#include <fstream>
#include <sstream>

#include "engine/layout/DimenManager.h"
#include "engine/layout/HGroupBox.h"
#include "platform/runtime/Capabilities.h"
#include "platform/scene/ImageCompare.h"

#include "engine/layout/Action.h"
#include "engine/layout/HGroup.h"
#include "engine/foundation/ScriptEvalError.h"
#include "engine/layout/VGroup.h"
#include "engine/layout/tests/LayoutStage.h"

using platform::Value;
using platform::ValueList;
using tarvine::Dimen;
using tarvine::Group;
using tarvine::UITemplate;
using tarvine::ViewControl;

namespace {

// A plain layout view with a tap handler setting, as widgets have.
class Tapper : public ViewControl {
  PLATFORM_OBJECT(Tapper)
};

// A group that notes how many children it had when it was initialised.
class ProbeGroup : public Group {
 public:
  // Starts at -1 so that a group whose initialize never ran can't be mistaken for one that had no
  // children.
  int childrenAtInitialize = -1;
  // Counts before calling the base, so nothing Group::initialize does can affect the number.
  void initialize() override {
    childrenAtInitialize = length();
    Group::initialize();
  }
};
const platform::ClassInfo& Tapper::staticClassInfo() {
  // The custom setter turns an attribute such as onTap='onPlay' into a "tap" subscription through
  // addEvent instead of storing the value in a field.
  static const auto info = platform::ClassBuilder<Tapper>("Tapper", &ViewControl::staticClassInfo())
                               .custom("onTap", nullptr, [](Tapper& t, const Value& v) { t.addEvent("tap", v); })
                               .build();
  return info;
}

// Records what happens to controllers, in order.
std::vector<std::string> journal;

// The three members are published by name and match aliases in the binding test: two views and a
// script function. Their values are in place by the time initialize runs.
class PlayerController : public tarvine::Action {
  PLATFORM_OBJECT(PlayerController)
 public:
  std::shared_ptr<ViewControl> player;
  Value external;
  Value helper;
  // Writes "first", the alias of the bound player and the alias of the view passed in. An unbound
  // player shows as "none" and a null view as an empty text, so a failed binding is visible in the
  // journal.
  void initialize(const std::shared_ptr<tarvine::IViewControl>& view) override {
    journal.push_back("first:" + std::string(player ? player->alias() : "none") + ":" +
                      (view ? view->alias() : std::string()));
  }
};
const platform::ClassInfo& PlayerController::staticClassInfo() {
  static const auto info = platform::ClassBuilder<PlayerController>("PlayerController", &tarvine::Action::staticClassInfo())
                               .field("player", &PlayerController::player)
                               .field("external", &PlayerController::external)
                               .field("helper", &PlayerController::helper)
                               .build();
  return info;
}

// Has no fields to bind; its journal entry shows that it runs, and in which position.
class SecondController : public tarvine::Action {
  PLATFORM_OBJECT(SecondController)
 public:
  void initialize(const std::shared_ptr<tarvine::IViewControl>&) override { journal.push_back("second"); }
};
const platform::ClassInfo& SecondController::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<SecondController>("SecondController", &tarvine::Action::staticClassInfo()).build();
  return info;
}

// An object that is not an Action, used to provoke the refusal of a controller class.
class NotAController : public platform::Object {};

class UITemplateTest : public LayoutStage {
 protected:
  // The journal and the scale are static state that outlives a test. Without resetting the scale,
  // a template's root would be sized with whatever the previous test left behind.
  void SetUp() override {
    LayoutStage::SetUp();
    journal.clear();
    UITemplate::registerView<Tapper>("Tapper");
    UITemplate::registerView<ProbeGroup>("ProbeGroup");
    Dimen::adaptiveScale = 1;
  }
  // The template goes before the stage does, because its context and its views hold each other
  // until dispose. The pointer is null when a test has already released it.
  void TearDown() override {
    if (screen) screen->dispose();
    LayoutStage::TearDown();
  }
  // Only the resolution is filled in. The scale follows from it: 1242 / 1080 and 2208 / 1920 both
  // give 1.15, while 1080 by 1920 gives 1.
  static tarvine::DimenRef profile(double rx, double ry) {
    auto d = std::make_shared<Dimen>();
    d->rx = rx;
    d->ry = ry;
    return d;
  }
  // The member is assigned before parsing and attaching, so after an exception a test can still
  // inspect the half-built template and TearDown can dispose it. An earlier template is replaced
  // without being disposed, so a test that builds twice calls dispose in between.
  std::shared_ptr<UITemplate> build(const std::string& xml, double rx = 1080, double ry = 1920,
                                    UITemplate::InteractionClass first = {}, Value properties = Value(nullptr),
                                    UITemplate::InteractionClass second = {}) {
    screen = std::make_shared<UITemplate>(profile(rx, ry), first, properties, second);
    screen->setLayout(platform::XML::parse(xml));
    // Subscribed before addChild, since creation is reported during that call and a later listener
    // would miss it.
    screen->on(UITemplate::EVENT_CREATION_COMPLETE, [](platform::Event&) { journal.push_back("creation.complete"); });
    stage->addChild(screen);
    return screen;
  }
  // Gives null when the view found is not a T, so checking the result also checks the type.
  template <class T = ViewControl>
  std::shared_ptr<T> view(const std::string& alias) const {
    return std::dynamic_pointer_cast<T>(screen->findViewByAlias(alias));
  }

  std::shared_ptr<UITemplate> screen;
};

TEST_F(UITemplateTest, ScalesSizeAttributesToTheProfile) {
  build(
      "<screen width='101' left='11'>"
      "  <Tapper alias='a' fontSize='23' left='10' x='10' width='50%' height='{40 + 60}' top='-3' gap='abc'/>"
      "  <Group alias='g' paddingLeft='7'/>"
      "</screen>",
      1242, 2208);
  EXPECT_DOUBLE_EQ(Dimen::adaptiveScale, 1.15);
  EXPECT_EQ(screen->width(), 102);  // the root uses the scale left before (1)
  EXPECT_EQ(screen->left(), 12);
  auto a = view("a");
  ASSERT_TRUE(a);
  // 23 * 1.15 = 26.45 is rounded up to 27 and then to the even 28. The same rule takes left from
  // 11.5 to 12.
  EXPECT_EQ(a->getStyle("fontSize"), Value(28));
  EXPECT_EQ(a->left(), 12);
  // Unlike left, x is taken as written, without scaling.
  EXPECT_EQ(a->x(), 10);
  EXPECT_EQ(a->percentWidth(), 50);
  // A percentage is kept in percentWidth and leaves no expression behind.
  EXPECT_TRUE(a->evalWidth().isNull());
  EXPECT_EQ(a->evalHeight(), Value("40 + 60"));
  // The expression gives 100, which scales to 115 and is made even, while its text stays in
  // evalHeight for later evaluation.
  EXPECT_EQ(a->height(), 116);
  EXPECT_EQ(a->top(), -3);                      // ceil(-3.45) = -3 stays odd
  // Text that is no number arrives as NaN and is not dropped.
  EXPECT_TRUE(std::isnan(a->getStyle("gap").toNumber()));
  EXPECT_EQ(view<Group>("g")->paddingLeft(), 10);  // ceil(8.05) = 9, made even

  // The next template starts from the scale this one left.
  auto second = std::make_shared<UITemplate>(profile(1080, 1920));
  second->setLayout(platform::XML::parse("<s width='100'><Tapper alias='b' width='101' height='100'/></s>"));
  stage->addChild(second);
  // The root still uses 1.15, so 100 becomes 115 and then 116. Its child is sized after the
  // template's own profile has set the scale to 1, so 101 only becomes the even 102.
  EXPECT_EQ(second->width(), 116);
  EXPECT_DOUBLE_EQ(Dimen::adaptiveScale, 1);
  EXPECT_EQ(std::dynamic_pointer_cast<ViewControl>(second->findViewByAlias("b"))->width(), 102);
  second->dispose();
}

TEST_F(UITemplateTest, SizeExpressionsAreScaledOnceThenReevaluatedByTheGroup) {
  build("<s><HGroup alias='row' width='300' height='40'><Tapper alias='t' width='{100}' height='10'/></HGroup></s>",
        1242, 2208);
  auto t = view("t");
  // 100 * 1.15 = 115, made even.
  EXPECT_EQ(t->width(), 116);
  EXPECT_EQ(t->evalWidth(), Value("100"));
  screen->setWidth(1000);
  screen->setHeight(1000);  // the template asks the row for a relayout
  // The relayout is only requested here; the row does the work when the next frame arrives.
  EXPECT_EQ(t->width(), 116);
  frame();
  // The row evaluates the text "100" again and uses the result as it is, without the scale that
  // was applied while building.
  EXPECT_EQ(t->width(), 100);
}

TEST_F(UITemplateTest, AttributeValuesKeepTheirLiteralForms) {
  build("<s><Tapper alias='t' width='100' visible='false' alpha='0.5' name='{\"n\" + 1}' hAlign='center'/></s>");
  auto t = view("t");
  EXPECT_EQ(t->width(), 100);
  EXPECT_FALSE(t->visible());  // "false" reads as false
  EXPECT_EQ(t->alpha(), 0.5);
  // Braces hold a script expression, and there a text plus a number joins them.
  EXPECT_EQ(t->name(), "n1");
  EXPECT_EQ(t->hAlign(), Value("center"));
}

// A group fills its parent on each axis that has no size of its own, and the axes are decided
// separately: h has a width, so only its height becomes 100 percent. Tapper is not a group and
// stays at 0.
TEST_F(UITemplateTest, PanelsFillTheirParentUnlessSized) {
  build("<s><Group alias='g'/><HGroup alias='h' width='40'/><Tapper alias='t'/></s>");
  EXPECT_EQ(screen->percentWidth(), 100);
  EXPECT_EQ(view("g")->percentWidth(), 100);
  EXPECT_EQ(view("g")->percentHeight(), 100);
  EXPECT_EQ(view("h")->percentWidth(), 0);
  EXPECT_EQ(view("h")->percentHeight(), 100);
  EXPECT_EQ(view("t")->percentWidth(), 0);
  EXPECT_EQ(view("t")->getConstraintValue("visible"), Value(true));
}

TEST_F(UITemplateTest, BuildsGroupsBreadthFirstWithScriptsAndHandlers) {
  // The Unknown element sits inside a nested group, where an unregistered name is passed over. At
  // the top level the same thing raises an error, as a later test shows.
  build(R"(<screen alias='root'>
      <Script><![CDATA[
        function unit() { return 25; }
        function onPlay(e) { taps = (typeof taps == 'number' ? taps : 0) + 1; lastTap = e.data; }
      ]]></Script>
      <VGroup alias='column' gap='{unit()}'>
        <Script>function hidden() { return 1; }</Script>
        <Tapper alias='button' onTap='onPlay' width='{unit() * 4}' height='40'/>
        <Unknown alias='skipped'/>
        <HGroup alias='row'>
          <Tapper alias='inner' width='10' height='10'/>
        </HGroup>
        <ProbeGroup alias='probe'><Tapper/><Tapper/></ProbeGroup>
      </VGroup>
      <Tapper alias='button' height='5' width='5'/>
    </screen>)");
  Value context = screen->context();
  EXPECT_TRUE(context.get("unit").isFunction());
  EXPECT_FALSE(context.has("hidden"));  // nested Script elements are ignored
  EXPECT_FALSE(context.has("skipped"));
  EXPECT_EQ(screen->findViewByAlias("root"), screen);
  auto column = view<tarvine::VGroup>("column");
  ASSERT_TRUE(column);
  // unit() returns 25, which is made even. The root's script therefore has to be read before the
  // attributes of the views are evaluated.
  EXPECT_EQ(column->gap(), 26);
  EXPECT_EQ(column->rootView(), screen);
  EXPECT_TRUE(column->context().sameReference(context));
  // Of the column's five elements, the Script and the Unknown one produce no child, which leaves
  // button, row and probe.
  EXPECT_EQ(column->length(), 3);
  auto row = view<tarvine::HGroup>("row");
  EXPECT_EQ(row->length(), 1);
  EXPECT_EQ(view<Tapper>("inner")->rootView(), screen);
  // Each view is attached (and initialised) before its own children are built.
  auto probe = view<ProbeGroup>("probe");
  EXPECT_EQ(probe->childrenAtInitialize, 0);
  EXPECT_EQ(probe->length(), 2);

  // Two views with one alias: the later one in build order wins; the
  // column's children are built after the top-level views.
  auto inColumn = view<Tapper>("button");
  ASSERT_TRUE(inColumn);
  EXPECT_EQ(inColumn->parent(), column.get());
  // Index 1 because the root's Script produces no child either; the column is at 0.
  EXPECT_EQ(std::dynamic_pointer_cast<Tapper>(screen->getChildAt(1))->width(), 6);  // 5 made even
  ASSERT_TRUE(inColumn);
  EXPECT_EQ(inColumn->width(), 100);
  EXPECT_EQ(inColumn->evalWidth(), Value("unit() * 4"));
  inColumn->dispatchEventWith("tap", false, Value("first"));
  inColumn->dispatchEventWith("tap", false, Value("second"));
  // taps does not exist at first, so the handler counts from 0, and two events make 2.
  EXPECT_EQ(context.get("taps").toNumber(), 2);
  EXPECT_EQ(context.get("lastTap"), Value("second"));
}

TEST_F(UITemplateTest, LaysOutWhenSizedAndRelaysOutFromExpressions) {
  // The script reads size from the properties passed to build(), so half() gives 50 at first.
  build(R"(<s>
      <Script>function half() { return size / 2; }</Script>
      <HGroup alias='row' height='100' horizontalAlign='left'>
        <Tapper alias='fixed' width='{half()}' height='50'/>
        <Tapper alias='rest' width='100%' height='50%'/>
      </HGroup>
    </s>)",
                                   1080, 1920, {}, Value::map({{"size", Value(100)}}));
  screen->setWidth(400);
  screen->setHeight(300);  // the template lays out at once; its groups on their turn
  auto row = view<tarvine::HGroup>("row");
  EXPECT_EQ(row->width(), 400);
  EXPECT_EQ(row->height(), 100);
  frame();
  EXPECT_EQ(view("fixed")->width(), 50);
  // The fixed view takes 50 of the row's 400, and the one at 100 percent gets the remaining 350,
  // starting at x 50.
  EXPECT_EQ(view("rest")->width(), 350);
  EXPECT_EQ(view("rest")->height(), 50);
  EXPECT_EQ(view("rest")->x(), 50);

  // The temporary Value refers to the same map as the context, so the script sees the new size.
  // The row is then invalidated to have its expressions evaluated again: half() gives 100 and
  // leaves 300.
  Value(screen->context()).set("size", Value(200));
  row->invalidate();
  frame();
  EXPECT_EQ(view("fixed")->width(), 100);
  EXPECT_EQ(view("rest")->width(), 300);
}

TEST_F(UITemplateTest, BindsControllersByAliasThenReportsCreation) {
  auto external = Value::map({{"name", Value("screen")}});
  // The properties use the names of both views on purpose, to see which value ends up in the
  // context and in the controller.
  build("<s alias='main'><Script>function helper() {}</Script><Tapper alias='player'/><Tapper alias='external'/></s>", 1080,
        1920, UITemplate::InteractionClass::of<PlayerController>(),
        Value::map({{"external", external}, {"player", Value("replaced")}, {"other", Value(1)}}),
        UITemplate::InteractionClass::of<SecondController>());
  // The first controller holds the view with the alias player, not the text "replaced", and
  // receives the root, whose alias is main. Both controllers run before creation is reported.
  EXPECT_EQ(journal, (std::vector<std::string>{"first:player:main", "second", "creation.complete"}));
  // A value passed in under a view's alias is replaced by the view.
  EXPECT_TRUE(screen->context().get("external").isHost());
}

TEST_F(UITemplateTest, RefusesUnregisteredElementsAndInvalidControllers) {
  try {
    // Elements are taken in order: made is created, Missing raises the error and late is never
    // reached.
    build("<s><Tapper alias='made'/><Missing/><Tapper alias='late'/></s>");
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "没有注册的组件类型! Missing");
  }
  EXPECT_TRUE(screen->context().has("made"));
  EXPECT_FALSE(screen->context().has("late"));
  EXPECT_EQ(view("made")->parent(), nullptr);  // created, not attached
  EXPECT_FALSE(screen->isInitialized());
  EXPECT_TRUE(journal.empty());
  screen->dispose();

  // Pairs the name that appears in the error message with the factory that makes the object.
  UITemplate::InteractionClass bad{"NotAController", [] { return std::make_shared<NotAController>(); }};
  try {
    build("<s><Tapper alias='made'/></s>", 1080, 1920, bad);
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Invalid IAction class: [class NotAController]");
  }
  // Controllers are checked after the top-level views have been attached, so made has its parent
  // here, unlike in the first failure. Creation is still not reported.
  EXPECT_EQ(view("made")->parent(), screen.get());
  EXPECT_TRUE(journal.empty());
  screen->dispose();  // the context and its views hold each other until then

  EXPECT_THROW(build("<s><Tapper width='{1 +}'/></s>"), tarvine::ScriptEvalError);
}

TEST_F(UITemplateTest, RegistryAcceptsReplacements) {
  EXPECT_TRUE(UITemplate::name2class("Group"));
  // Kept so that the built-in factory can be put back below; the registry is shared, and later
  // tests rely on the plain Group.
  UITemplate::ViewFactory builtIn = UITemplate::name2class("Group");
  UITemplate::registerView<ProbeGroup>("Group");
  build("<s><Group alias='g'/></s>");
  EXPECT_TRUE(view<ProbeGroup>("g"));
  UITemplate::registerView("Group", builtIn);
  screen->dispose();

  // Script elements are no views, so their name has no factory, just like an unknown one.
  EXPECT_FALSE(UITemplate::name2class("Script"));
  EXPECT_FALSE(UITemplate::name2class("NoSuchView"));
  UITemplate::registerView<tarvine::HGroup>("Row");
  build("<s><Row alias='r'/></s>");
  EXPECT_TRUE(view<tarvine::HGroup>("r"));

  auto target = std::make_shared<ViewControl>();
  // A percent sign sends the value to percentWidth; a plain number becomes the size, and 12 at
  // scale 1 is already even.
  screen->setSize("30%", *target, "width");
  screen->setSize("12", *target, "height");
  EXPECT_EQ(target->percentWidth(), 30);
  EXPECT_EQ(target->height(), 12);
}

// The controller of the sample screen: wires the play button to the
// layout's script handler.
class SampleController : public tarvine::Action {
  PLATFORM_OBJECT(SampleController)
 public:
  std::shared_ptr<ViewControl> playButton;
  std::shared_ptr<ViewControl> status;
  void initialize(const std::shared_ptr<tarvine::IViewControl>&) override {
    journal.push_back(std::string("controller:") + (playButton ? "playButton" : "-") + ":" + (status ? "status" : "-"));
    // The handler is given by name, so the layout's script must define onPlay by the time a tap
    // arrives.
    playButton->addEvent("tap", Value("onPlay"));
  }
};
const platform::ClassInfo& SampleController::staticClassInfo() {
  static const auto info = platform::ClassBuilder<SampleController>("SampleController", &tarvine::Action::staticClassInfo())
                               .field("playButton", &SampleController::playButton)
                               .field("status", &SampleController::status)
                               .build();
  return info;
}

// Binary mode keeps the bytes free of line-ending translation. A file that can't be opened gives
// an empty text, not an error.
std::string readResource(const std::string& path) {
  std::ifstream in(std::string(ANIMORA_SOURCE_DIR) + "/resources/" + path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(UITemplateTest, SampleScreenRendersAtTheProfileChosenForTheDevice) {
  struct Case {
    int rx, ry;
    const char* profile;
    const char* picture;
  } cases[] = {{750, 1334, "sd", "sample-screen-sd.png"}, {1242, 2208, "hd", "sample-screen-hd.png"}};
  auto& profiles = tarvine::DimenManager::instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    journal.clear();
    platform::Capabilities::setScreenResolution(c.rx, c.ry);
    // The profile list and the native profile live in a singleton. Both are emptied so the second
    // case chooses afresh from its own resolution.
    profiles.dimens.clear();
    profiles.setNativeDimen(nullptr);
    profiles.parseDimensData(readResource("dimens/sample-dimens.xml"));
    tarvine::DimenRef chosen = profiles.queryNativeDimen();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name, c.profile);

    stage->setStageWidth(c.rx);
    stage->setStageHeight(c.ry);
    // Half the stage on each axis: 375 by 667 for the first case and 621 by 1104 for the second.
    stage->setBackBufferSize(c.rx / 2, c.ry / 2);
    build(readResource(chosen->uiTemplatePath), c.rx, c.ry, UITemplate::InteractionClass::of<SampleController>(),
          Value::map({{"plays", Value(0)}}));
    EXPECT_EQ(journal, (std::vector<std::string>{"controller:playButton:status", "creation.complete"}));
    screen->setWidth(c.rx);
    screen->setHeight(c.ry);
    // The second frame gives relayouts requested during the first one a turn before positions are
    // compared.
    frame();
    frame();

    auto bubble = view<tarvine::HGroupBox>("bubble");
    auto area = view("stageArea");
    ASSERT_TRUE(bubble && area);
    EXPECT_DOUBLE_EQ(bubble->x(), (area->width() - bubble->width()) * 0.5);
    // 1334 / 12 rounds to 111 and 2208 / 12 is 184. For the sidebar, 750 / 4.5 rounds to 167 and
    // 1242 / 4.5 is 276.
    EXPECT_EQ(view("toolbar")->height(), std::round(c.ry / 12.0));
    EXPECT_EQ(view("sidebar")->width(), std::round(c.rx / 4.5));
    EXPECT_DOUBLE_EQ(view("status")->y(), area->height() - view("status")->height() - view("status")->bottom());

    auto picture = stage->drawToBitmapData(nullptr, false);
    std::string why;
    EXPECT_TRUE(platform::matchesReference(
        *picture, std::string(ANIMORA_SOURCE_DIR) + "/engine/layout/tests/reference/" + c.picture,
        std::string(ANIMORA_TEST_OUTPUT_DIR) + "/" + c.picture, 8, 0.005, &why))
        << why;

    // The tap travels through the controller's subscription to the layout's onPlay, which raises
    // plays from 0 to 1 and takes the status view out of the layout.
    view("playButton")->dispatchEventWith("tap");
    EXPECT_EQ(screen->context().get("plays").toNumber(), 1);
    EXPECT_FALSE(view("status")->exists());
    // Released in every round, so the next case starts on a stage without the old screen and
    // TearDown finds nothing left to dispose.
    screen->dispose();
    screen->removeFromParent();
    screen.reset();
  }
  // Resolution and profiles are global and would otherwise carry over into later tests.
  platform::Capabilities::reset();
  profiles.dimens.clear();
  profiles.setNativeDimen(nullptr);
}

}  // namespace
