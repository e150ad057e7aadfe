#pragma once
// The application's way to the native side. The extension wrappers sit above
// the application (they build on its screens), so the application names only
// these interfaces; the wrappers' library installs its accessors at start-up.
// Each accessor is the wrapper's own `instance` getter, so a one-per-process
// wrapper still comes into being at its first use. Calling an accessor before
// anything is installed throws std::logic_error, except the web-view timer
// calls: without installed web views there is no web view, so they answer
// false.

#include <memory>
#include <string>

#include "app/shell/ICommentView.h"
#include "app/shell/IInteractive.h"
#include "app/shell/IRecorder.h"
#include "app/shell/ITranscoder.h"

namespace kestrova::app {

class NativeBridge {
 public:
  struct Wrappers {
    std::shared_ptr<IInteractive> (*interactive)() = nullptr;
    std::shared_ptr<ITranscoder> (*transcoder)() = nullptr;
    std::shared_ptr<IRecorder> (*recorder)() = nullptr;
    // Shows the comment page at url in a rectangle given in stage pixels
    // (whole, non-negative sizes).
    std::shared_ptr<ICommentView> (*createCommentView)(const std::string& url, double x, double y, double width,
                                                       double height) = nullptr;
    // The web-view bridge's timer calls: each answers whether a web view exists.
    bool (*pauseWebViewTimers)() = nullptr;
    bool (*resumeWebViewTimers)() = nullptr;
  };

  NativeBridge() = delete;

  static void install(const Wrappers& wrappers);
  static bool installed();

  static std::shared_ptr<IInteractive> interactive();
  static std::shared_ptr<ITranscoder> transcoder();
  static std::shared_ptr<IRecorder> recorder();
  static std::shared_ptr<ICommentView> createCommentView(const std::string& url, double x, double y, double width,
                                                         double height);
  static bool pauseWebViewTimers();
  static bool resumeWebViewTimers();
};

}  // namespace kestrova::app
