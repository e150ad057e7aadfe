/*
 * Keeps one process-wide table of function pointers and forwards each call through it. No result
 * is kept here, so every call runs the installed accessor again. The object accessors go through a
 * null check that throws, while the timer calls test their pointer themselves.
 */
#include "app/shell/NativeBridge.h"

#include <stdexcept>

#include "platform/core/ProcessWide.h"

namespace kestrova::app {

namespace {

NativeBridge::Wrappers& slot() {
  static NativeBridge::Wrappers wrappers;
  // Being static, this registers the reset once, at the first use of the table; the reset puts
  // every pointer back to null.
  static const bool registered = platform::ProcessWide::registerReset("NativeBridge", [] { wrappers = {}; });
  (void)registered;
  return wrappers;
}

template <class F>
F require(F f, const char* what) {
  if (!f) throw std::logic_error(std::string("native bridge not installed: ") + what);
  return f;
}

}  // namespace

void NativeBridge::install(const Wrappers& wrappers) { slot() = wrappers; }

// Judged by the interactive accessor alone, whatever else the table holds.
bool NativeBridge::installed() { return slot().interactive != nullptr; }

std::shared_ptr<IInteractive> NativeBridge::interactive() { return require(slot().interactive, "interactive")(); }

std::shared_ptr<ITranscoder> NativeBridge::transcoder() { return require(slot().transcoder, "transcoder")(); }

std::shared_ptr<IRecorder> NativeBridge::recorder() { return require(slot().recorder, "recorder")(); }

std::shared_ptr<ICommentView> NativeBridge::createCommentView(const std::string& url, double x, double y,
                                                              double width, double height) {
  return require(slot().createCommentView, "comment view")(url, x, y, width, height);
}

bool NativeBridge::pauseWebViewTimers() { return slot().pauseWebViewTimers && slot().pauseWebViewTimers(); }

bool NativeBridge::resumeWebViewTimers() { return slot().resumeWebViewTimers && slot().resumeWebViewTimers(); }

}  // namespace kestrova::app
