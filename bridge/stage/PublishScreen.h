#pragma once
// The web screen the editor opens to publish a film: it shows the site's
// publish page for the film (the configuration's communityPublishUrl
// followed by the context's "scriptId") under a header with a close button.
// Its context holds "scriptId", "videoPath", "token" and optionally "clear"
// (a function clearing the editor).
//
// The page's "published" call (argument {"weiboId"}) ends the screen with a
// share: the editor is cleared, the back stack popped, the top screen (the
// owner's parent's parent) receives "complete" with {"isShare": true,
// "weiboId", "token", "videoPath"}, then the screen dispatches "complete"
// without data. The close button or a back event ends it without a share
// (pop, "complete" without data). Each ending pops once and completes once.

#include "bridge/stage/BaseScreen.h"

namespace kestrova::app {

class PublishScreen : public BaseScreen {
  PLATFORM_OBJECT(PublishScreen)
 public:
  PublishScreen();
  ~PublishScreen() override;

  void onBack();
  platform::Value onPublished(const platform::ValueList& args);
  // The address of the publish page for the context's film.
  std::string publishUrl() const;
  bool isEnded() const { return ended_; }

 protected:
  void initialize() override;

 private:
  void onBackEvent(platform::Event&) { onBack(); }
  void onCloseTriggered(platform::Event&) { onBack(); }
  // Pops the back stack once; false when the screen has ended already.
  bool end();

  bool ended_ = false;
};

}  // namespace kestrova::app
