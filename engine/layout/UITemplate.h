#pragma once
// A screen built from a layout XML document: a Group that turns the document
// into a tree of views, scales the layout's sizes from the 1920 x 1080 design
// screen to its screen profile, evaluates the expressions and Script
// functions the layout carries in its template context, and binds up to two
// controllers to the built views. It builds when first attached under the
// stage and dispatches "creation.complete" when done; setting its size lays
// it out.
//
// Layout XML: the root element (any name) gives the template's own
// attributes; each element below is a "Script" element (its text: function
// definitions) or a registered view element. Children of group elements
// become children of those views. Attribute values are "{expression}",
// "NN%" (width and height only) or plain text.
//
// Registry: element name -> factory of a new layout view. Widgets and
// application views add themselves before templates build:
//   tarvine::UITemplate::registerView<Button>("Button");
//   tarvine::UITemplate::registerView("Player", [] { return std::make_shared<Player>(); });
//
// Ownership: the template context (a map) holds the views and the script
// functions, and every view holds the context, so dispose() clears it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/layout/Dimen.h"
#include "engine/layout/Group.h"
#include "platform/runtime/XML.h"

namespace platform {
class TextureAtlas;
}

namespace tarvine {

class UITemplate : public Group {
  PLATFORM_OBJECT(UITemplate)
 public:
  static constexpr const char* NODE_NAME_SCRIPT = "Script";
  static constexpr const char* EVENT_CREATION_COMPLETE = "creation.complete";
  // The deepest nesting of elements below the root that a layout may have
  // (the root's children are level 1); a deeper one is refused with
  // std::invalid_argument while building.
  static constexpr int kMaxLayoutDepth = 64;

  using ViewFactory = std::function<ViewControlRef()>;

  // A controller class: its name (its text form is "[class " + name + "]")
  // and how to make an instance. An instance that is not an IAction is refused.
  struct InteractionClass {
    std::string name;
    std::function<platform::ObjectRef()> create;
    explicit operator bool() const { return static_cast<bool>(create); }
    template <class T>
    static InteractionClass of() {
      return {T::staticClassInfo().name, [] { return std::make_shared<T>(); }};
    }
  };

  // properties: a map whose entries go into the template context.
  explicit UITemplate(DimenRef dimen, InteractionClass interactionClass = {},
                      platform::Value properties = platform::Value(nullptr), InteractionClass interactionClass2 = {});
  ~UITemplate() override;

  // Builds the views, starts the controllers and dispatches "creation.complete".
  void initialize() override;
  virtual void initLayout();
  // Compiles the functions of a Script element into the template context.
  virtual void analysisScript(const pugi::xml_node& element, const platform::Value& context);
  virtual void setAttributes(const pugi::xml_node& element, ViewControl& view);
  virtual void createViews(const pugi::xml_node& x, Group& container);
  // The view entered in the context under alias, or null.
  ViewControlRef findViewByAlias(const std::string& alias) const;
  // "NN%" sets percent<Prop>, anything else prop.
  void setSize(const std::string& ssize, ViewControl& target, const std::string& prop);

  static void registerView(const std::string& name, ViewFactory factory);
  template <class T>
  static void registerView(const std::string& name) {
    registerView(name, [] { return std::make_shared<T>(); });
  }
  // The factory registered for an element name; empty when none.
  static ViewFactory name2class(const std::string& name);

  const platform::XMLRef& layout() const { return _layout; }
  void setLayout(platform::XMLRef layout) { _layout = std::move(layout); }
  const std::shared_ptr<platform::TextureAtlas>& textureAtlas() const { return _textureAtlas; }
  void setTextureAtlas(std::shared_ptr<platform::TextureAtlas> atlas) { _textureAtlas = std::move(atlas); }
  double adaptiveWidth() const { return _adaptiveWidth; }
  void setAdaptiveWidth(double v) { _adaptiveWidth = v; }
  double adaptiveHeight() const { return _adaptiveHeight; }
  void setAdaptiveHeight(double v) { _adaptiveHeight = v; }
  double adaptiveDPI() const { return _adaptiveDPI; }
  void setAdaptiveDPI(double v) { _adaptiveDPI = v; }
  const DimenRef& dimen() const { return _dimen; }
  void setDimen(DimenRef d) { _dimen = std::move(d); }
  // The controllers started on this template (none before it is built).
  const std::vector<platform::ObjectRef>& controllers() const { return controllers_; }

  void dispose() override;

 private:
  // The two passes over the child elements of parent: create and set up
  // every view, then attach each and build its children.
  void buildChildren(const pugi::xml_node& parent, Group& container, bool topLevel);
  void startController(const InteractionClass& cls);

  platform::XMLRef _layout;
  std::shared_ptr<platform::TextureAtlas> _textureAtlas;
  InteractionClass _interactionClass;
  InteractionClass _interactionClass2;
  double _adaptiveWidth = 1920;
  double _adaptiveHeight = 1080;
  double _adaptiveDPI = 160;
  DimenRef _dimen;
  // The controllers started on this template, kept until dispose.
  std::vector<platform::ObjectRef> controllers_;
  // How many element levels below the root are being built.
  int buildDepth_ = 0;
};

using UITemplateRef = std::shared_ptr<UITemplate>;

}  // namespace tarvine
