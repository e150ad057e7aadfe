#pragma once
// The template editing screen: an EditorScreen hosting the layout "template"
// with its one controller (TemplateAction, no store controller beside it).
// What differs from the editor screen:
//   start(data)  the current user becomes "userId" and the film named by
//                "scriptId"/"scriptUrl" is always loaded from the film
//                service with "requestHeaders" (no draft offered, no new
//                film, no introduction pages); the layout then gets
//                "disVisible"; the screen and its layout are pushed on the
//                back stack.
//   clear()      the editor is cleared before the layout gets "clear".
//   requestMaterialId(object)  remembers the scene object the user is
//                replacing (its "alias").
//   addMaterial  a store pick ({"key"}) replaces the remembered object by
//                the chosen character (Editor::replaceBundle); with no
//                object remembered the pick is ignored.
// Back, publish, material requests and resizing are the editor screen's.

#include "app/editing/EditorScreen.h"

namespace kestrova::app {

class TemplateScreen : public EditorScreen {
  PLATFORM_OBJECT(TemplateScreen)
 public:
  static constexpr const char* EVENT_DIS_VISIBLE = "disVisible";

  TemplateScreen();
  ~TemplateScreen() override;

  void start(const platform::Value& data) override;
  void clear() override;
  void requestMaterialId(const platform::Value& object);
  void addMaterial(platform::Event& event) override;
  void showAnimoraMarket() {}

  const platform::Value& remembered() const { return _obj; }

 protected:
  tarvine::UITemplateRef makeLayout(const platform::Value& context) override;

 private:
  platform::Value _obj = platform::Value(nullptr);
};

}  // namespace kestrova::app
