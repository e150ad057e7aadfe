#pragma once
// The export screen: loads a published film, records it to a video through
// the exporter while an overlay shows the progress, and reports the video
// so that the native shell can share it. It hosts the layout "export" with
// the controller ExportAction; the screen root makes a new one for every
// export request and sets its context (the request object) first.
//
// start(data) loads the film named by "scriptId" / "scriptUrl" with the
// request's "requestHeaders" and pushes the screen on the back stack.
// share(videoPath) dispatches "complete" with {"isShare": true, "weiboId",
// "token", "videoPath"} (weiboId and token from the request) and clears.
// onBack (a back event) cancels a running export and dispatches "complete"
// with no data; so does a film that cannot be loaded or recorded (fail):
// the shell then gets its screen back. clear() disposes the layout and pops
// the screen's back-stack entry; a screen ends once, later calls do nothing.

#include <memory>
#include <string>

#include "app/shell/TopScreen.h"
#include "engine/layout/UITemplate.h"

namespace kestrova::app {

class ExportScreen : public TopScreen {
  PLATFORM_OBJECT(ExportScreen)
 public:
  ExportScreen();
  ~ExportScreen() override;

  void onResize(platform::Event& event);
  void resize(double width, double height);
  void start(const platform::Value& data) override;
  void clear();
  void onBack();
  void share(const std::string& videoPath);
  // Ends the screen without a video (the film could not be loaded or recorded).
  void fail(const std::string& why);

  void setContext(const platform::Value& data) override { _context = data; }
  // True from start until the screen ended.
  bool isActive() const { return onBackStack_; }


 protected:
  void initialize() override;

 private:
  void onBackEvent(platform::Event&) { onBack(); }
  void complete(const platform::Value& result);

  bool onBackStack_ = false;
};

}  // namespace kestrova::app
