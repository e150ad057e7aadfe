/*
 * Makes the editor's top screen build a TemplateScreen as its editing screen.
 */
#include "app/editing/TemplateMainScreen.h"

#include "app/editing/TemplateScreen.h"

namespace kestrova::app {

const platform::ClassInfo& TemplateMainScreen::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<TemplateMainScreen>("TemplateMainScreen", &EditorMainScreen::staticClassInfo())
          .build();
  return info;
}

TemplateMainScreen::TemplateMainScreen() = default;
TemplateMainScreen::~TemplateMainScreen() = default;

std::shared_ptr<EditorScreen> TemplateMainScreen::makeEditorScreen() {
  return std::make_shared<TemplateScreen>();
}

std::shared_ptr<TemplateScreen> TemplateMainScreen::templateScreen() const {
  // The unchecked cast relies on editorScreen() holding what makeEditorScreen() made, so both must
  // name the same type.
  return std::static_pointer_cast<TemplateScreen>(editorScreen());
}

}  // namespace kestrova::app
