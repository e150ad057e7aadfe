/*
 * Builds a tree of views from a layout document and starts up to two controllers on it. initialize
 * sets the root's attributes, fixes the design scale, builds the children level by level, and then
 * starts the controllers and announces completion. All steps share one context map, which holds
 * the given properties and the aliased views; expressions are evaluated against it and controllers
 * are filled from it, so the order of the steps matters.
 */
#include "engine/layout/UITemplate.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "engine/foundation/ActionScriptEval.h"
#include "engine/layout/HGroup.h"
#include "engine/layout/HGroupBox.h"
#include "engine/layout/IAction.h"
#include "platform/core/ProcessWide.h"
#include "platform/scene/TextureAtlas.h"
#include "engine/layout/VGroup.h"
#include "platform/core/MethodBind.h"

namespace tarvine {

using platform::Value;

namespace {

// A function-local static is built on first use, so registerView also works from the initialisers
// of other static objects.
std::map<std::string, UITemplate::ViewFactory>& registry() {
  static std::map<std::string, UITemplate::ViewFactory> views = {
      {"Group", [] { return std::make_shared<Group>(); }},
      {"VGroup", [] { return std::make_shared<VGroup>(); }},
      {"HGroup", [] { return std::make_shared<HGroup>(); }},
      {"HGroupBox", [] { return std::make_shared<HGroupBox>(); }},
  };
  return views;
}

// Attributes whose values are design sizes, scaled to the profile.
const std::set<std::string, std::less<>>& scaledAttributes() {
  // percentWidth and percentHeight are not listed, so a "50%" width, renamed before the lookup, is
  // not scaled.
  static const std::set<std::string, std::less<>> names = {
      "width",       "height",      "left",          "right",     "top",         "bottom",
      "paddingLeft", "paddingRight", "paddingTop",   "paddingBottom", "gap",     "fontSize",
      "slideHeight", "slideWidth",  "buttonWidth",   "textfieldHeight", "gapWidth", "gapHeight",
      "separationHeight", "tipFontSize", "radius",   "size",      "hump"};
  return names;
}

std::string capitalized(const std::string& s) {
  std::string out = s;
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

// "{}" passes as an expression with empty text.
bool isExpression(const std::string& v) { return v.size() >= 2 && v.front() == '{' && v.back() == '}'; }
bool isPercentage(const std::string& v) { return v.size() >= 2 && v.back() == '%'; }

// Plain text and CDATA pieces are joined before trimming; an element with only white space gives
// an empty string.
std::string elementText(const pugi::xml_node& element) {
  std::string text;
  for (const pugi::xml_node& n : element.children())
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
  const char* space = " \t\r\n\f";
  size_t b = text.find_first_not_of(space);
  if (b == std::string::npos) return {};
  size_t e = text.find_last_not_of(space);
  return text.substr(b, e - b + 1);
}

}  // namespace

const platform::ClassInfo& UITemplate::staticClassInfo() {
  using T = UITemplate;
  static const auto info =
      platform::ClassBuilder<T>("UITemplate", &Group::staticClassInfo())
          .prop("adaptiveWidth", &T::adaptiveWidth, &T::setAdaptiveWidth)
          .prop("adaptiveHeight", &T::adaptiveHeight, &T::setAdaptiveHeight)
          .prop("adaptiveDPI", &T::adaptiveDPI, &T::setAdaptiveDPI)
          .custom("textureAtlas",
                  [](const T& t) { return t.textureAtlas() ? Value(t.textureAtlas()) : Value(nullptr); })
          .method("findViewByAlias", platform::bindMethod(&T::findViewByAlias, std::string()))
          .build();
  return info;
}

UITemplate::UITemplate(DimenRef dimen, InteractionClass interactionClass, Value properties,
                       InteractionClass interactionClass2)
    : _interactionClass(std::move(interactionClass)),
      _interactionClass2(std::move(interactionClass2)),
      _dimen(std::move(dimen)) {
  // The entries are copied into a new map, so aliases added later do not show up in the caller's
  // properties. Anything but a map gives an empty context.
  Value context = Value::map();
  if (properties.isMap())
    for (const auto& [key, value] : properties.members()->entries()) context.set(key, value);
  setContext(context);
}

UITemplate::~UITemplate() = default;

// Registering a name again replaces its factory, the built-in ones included.
void UITemplate::registerView(const std::string& name, ViewFactory factory) { registry()[name] = std::move(factory); }

UITemplate::ViewFactory UITemplate::name2class(const std::string& name) {
  auto it = registry().find(name);
  return it == registry().end() ? ViewFactory() : it->second;
}

ViewControlRef UITemplate::findViewByAlias(const std::string& alias) const { return context().get(alias).as<ViewControl>(); }

// Controllers come after the layout because they receive the built views through the context;
// listeners of the event find both controllers started.
void UITemplate::initialize() {
  initLayout();
  if (_interactionClass) startController(_interactionClass);
  if (_interactionClass2) startController(_interactionClass2);
  dispatchEventWith(EVENT_CREATION_COMPLETE);
}

void UITemplate::startController(const InteractionClass& cls) {
  platform::ObjectRef instance = cls.create();
  auto action = std::dynamic_pointer_cast<IAction>(instance);
  if (!action) throw std::invalid_argument("Invalid IAction class: [class " + cls.name + "]");
  const Value& ctx = context();
  // Each context entry the controller accepts is set before initialize runs, so the controller can
  // use its views there. Entries it does not know are passed over.
  for (const auto& [key, value] : ctx.members()->entries())
    if (action->hasProperty(key)) instance->setProperty(key, value);
  // Stored first, so the template owns the controller while initialize runs.
  controllers_.push_back(instance);
  action->initialize(std::dynamic_pointer_cast<IViewControl>(self()));
}

void UITemplate::initLayout() {
  if (!_layout || !_layout->root() || !_dimen)
    throw std::logic_error("TypeError: a layout template needs a layout document and a screen profile");
  setRootView(std::static_pointer_cast<ViewControl>(self()));
  // The root's attributes come before the scale, since they can set the adaptive width and height
  // it is computed from.
  setAttributes(_layout->root(), *this);
  if (!alias().empty()) context().members()->set(alias(), Value(self()));
  static const bool registered =
      platform::ProcessWide::registerReset("Dimen::adaptiveScale", [] { Dimen::adaptiveScale = 1; });
  (void)registered;
  // The shorter sides are compared, so turning the screen does not change the scale: a 1080 by
  // 1920 profile with a 540 by 960 design gives 1080 / 540 = 2. The value is static, so it
  // replaces the one an earlier template set.
  Dimen::adaptiveScale = std::min(_dimen->rx, _dimen->ry) / std::min(_adaptiveWidth, _adaptiveHeight);
  buildChildren(_layout->root(), *this, true);
}

void UITemplate::createViews(const pugi::xml_node& x, Group& container) { buildChildren(x, container, false); }

// Works in two passes. The first makes all views of a level and enters their aliases; the second
// attaches them and descends. An expression can therefore name aliased views earlier on its own
// level, and any on the levels above it. Unknown elements are an error at the top level, but
// deeper down they are skipped with everything inside them.
void UITemplate::buildChildren(const pugi::xml_node& parent, Group& container, bool topLevel) {
  // The destructor lowers the depth even when an exception leaves the function.
  struct Level {  // buildDepth_ is the level of the elements built here (1 below the root)
    int& depth;
    explicit Level(int& d) : depth(d) { ++depth; }
    ~Level() { --depth; }
  } level(buildDepth_);
  std::vector<std::pair<pugi::xml_node, ViewControlRef>> built;
  for (const pugi::xml_node& element : parent.children()) {
    if (element.type() != pugi::node_element) continue;
    // Bounds the recursion, since each nested group costs another call.
    if (buildDepth_ > kMaxLayoutDepth)
      throw std::invalid_argument("Invalid layout: views nested deeper than " + std::to_string(kMaxLayoutDepth) +
                                  " levels");
    const std::string name = element.name();
    if (name == NODE_NAME_SCRIPT) {
      // Scripts are parsed in document order, so elements above one have had their expressions
      // evaluated before it is read.
      if (topLevel) analysisScript(element, context());
      continue;
    }
    ViewFactory factory = name2class(name);
    if (!factory) {
      if (topLevel) throw std::invalid_argument("没有注册的组件类型! " + name);
      continue;
    }
    ViewControlRef view = factory();
    setAttributes(element, *view);
    // Aliases share the map with the properties, so an alias equal to a property name or to an
    // earlier alias replaces that entry.
    if (!view->alias().empty()) context().members()->set(view->alias(), Value(view));
    built.emplace_back(element, view);
  }
  auto root = std::static_pointer_cast<ViewControl>(self());
  for (auto& [element, view] : built) {
    // Root and context are set before addChild, so a group laid out on being added can already
    // evaluate size expressions.
    view->setRootView(root);
    view->setContext(context());
    container.addChild(view);
    if (auto* group = dynamic_cast<Group*>(view.get())) createViews(element, *group);
  }
}

void UITemplate::analysisScript(const pugi::xml_node& element, const Value&) {
  std::string code = elementText(element);
  if (!code.empty()) ActionScriptEval::parseFunctions(code, context());
}

// Turns each attribute into a value and sets it by name, with width and height treated apart
// because they may be numbers, percentages or expressions.
void UITemplate::setAttributes(const pugi::xml_node& element, ViewControl& view) {
  bool hasWidth = false, hasHeight = false;
  for (const pugi::xml_attribute& attribute : element.attributes()) {
    std::string name = attribute.name();
    const std::string text = attribute.value();
    Value value;
    if (name == "width" || name == "height") {
      (name == "width" ? hasWidth : hasHeight) = true;
      if (isExpression(text)) {
        std::string expression = text.substr(1, text.size() - 2);
        // The expression text is kept as evalWidth or evalHeight, so the parent group can evaluate
        // it again at each layout; the value computed here is only the first size.
        view.setConstraintValue("eval" + capitalized(name), Value(expression));
        value = ActionScriptEval::eval(expression, context(), Value(nullptr));
      } else if (isPercentage(text)) {
        // "50%" on width becomes percentWidth 50.
        name = "percent" + capitalized(name);
        value = Value(Value::stringToNumber(text.substr(0, text.size() - 1)));
      } else {
        value = Value(Value::stringToNumber(text));
      }
    } else if (isExpression(text)) {
      value = ActionScriptEval::eval(text.substr(1, text.size() - 2), context(), Value(nullptr));
    } else {
      value = Value(text);
    }
    if (scaledAttributes().count(name)) {
      // Rounds up and then to an even number: at scale 1.5, 15 gives 22.5, then 23, then 24.
      double scaled = std::ceil(Dimen::adaptiveScale * value.toNumber());
      if (std::fmod(scaled, 2.0) == 1.0) scaled += 1;
      value = Value(scaled);
    }
    view.setConstraintValue(name, value.isNull() ? Value() : value);
  }
  // A panel fills its parent on each side for which it has no attribute; other views keep their
  // own size.
  if (auto* panel = dynamic_cast<PanelControl*>(&view)) {
    if (!hasWidth) panel->setPercentWidth(100);
    if (!hasHeight) panel->setPercentHeight(100);
  }
}

// Percentages are split off as in setAttributes, but numbers are set without the design scale.
void UITemplate::setSize(const std::string& ssize, ViewControl& target, const std::string& prop) {
  if (isPercentage(ssize))
    target.setConstraintValue("percent" + capitalized(prop), Value(Value::stringToNumber(ssize.substr(0, ssize.size() - 1))));
  else
    target.setConstraintValue(prop, Value(Value::stringToNumber(ssize)));
}

void UITemplate::dispose() {
  controllers_.clear();
  Group::dispose();
  // The context holds the aliased views and the views hold the context, so clearing the map breaks
  // the cycle that would keep them alive. It comes last, after the base class has disposed.
  if (context().isMap()) context().members()->clear();
}

}  // namespace tarvine
