#pragma once
// The template path's top screen: the editor's top screen (a navigator of
// the editing screen and the publish page) with a TemplateScreen as its
// editing screen. start(data) keeps the request and starts that screen.

#include <memory>

#include "app/editing/EditorMainScreen.h"

namespace kestrova::app {

class TemplateScreen;

class TemplateMainScreen : public EditorMainScreen {
  PLATFORM_OBJECT(TemplateMainScreen)
 public:
  TemplateMainScreen();
  ~TemplateMainScreen() override;

  std::shared_ptr<TemplateScreen> templateScreen() const;

 protected:
  std::shared_ptr<EditorScreen> makeEditorScreen() override;
};

}  // namespace kestrova::app
