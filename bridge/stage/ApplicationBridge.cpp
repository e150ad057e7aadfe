/*
 * Fills a table of callables that lead from the application to the extension wrappers, then hands
 * the full table over in one step. The lookups of the shared wrappers run when a callable is used,
 * not during installation, so installing opens no extension context.
 */
#include "bridge/stage/ApplicationBridge.h"

#include "app/shell/NativeBridge.h"
#include "bridge/stage/CommentExtension.h"
#include "bridge/stage/FFmpegExtension.h"
#include "bridge/stage/InteractiveExtension.h"
#include "bridge/stage/RecorderExtension.h"
#include "bridge/stage/WebViewBridge.h"

namespace kestrova::ane {

void ApplicationBridge::install() {
  app::NativeBridge::Wrappers wrappers;
  wrappers.interactive = []() -> std::shared_ptr<app::IInteractive> { return InteractiveExtension::instance(); };
  wrappers.transcoder = []() -> std::shared_ptr<app::ITranscoder> { return FFmpegExtension::instance(); };
  wrappers.recorder = []() -> std::shared_ptr<app::IRecorder> { return RecorderExtension::instance(); };
  // Unlike the shared wrappers above, each call makes a new view with a context of its own, and
  // nothing here keeps a reference to it.
  wrappers.createCommentView = [](const std::string& url, double x, double y, double width,
                                  double height) -> std::shared_ptr<app::ICommentView> {
    return CommentExtension::create(url, x, y, width, height);
  };
  wrappers.pauseWebViewTimers = [] { return app::WebViewBridge::pauseTimers(); };
  wrappers.resumeWebViewTimers = [] { return app::WebViewBridge::resumeTimers(); };
  app::NativeBridge::install(wrappers);
}

}  // namespace kestrova::ane
