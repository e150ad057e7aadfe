#pragma once
// A web page as a view: a real WebKitGTK web view (shown by the window's
// presenter at the view's frame). Each navigation the page or the code
// starts is put to the decision handler first (allow or refuse; refusing
// is how page calls of a custom scheme are caught and reported); loads
// report start, finish and failure; script runs in the page with its result
// (as text: strings as they are, other values as JSON) or error;
// the page's title and URL, back / forward and the load progress are
// WebKit's own. The user agent is the process-wide one (UserAgent), taken
// when the view is made and as each load goes out, unless the view was given
// one of its own. A view made with another one shares that view's page
// process (pages of one site need no process each); its settings, agent,
// scripts and handlers stay its own. Cookies are the cookie store's: the page engine's and the
// store's are kept the same both ways (WebCookieSync). Web views share the
// page-engine session of the data folder (WebSession), whose disk cache is
// the shared URL cache's (URLCache), held within its capacity after every
// finished load.
//
// frameOrigins(): the origins of the documents shown in the view's frames
// (the top one and every nested one) since the top document was committed,
// each as the engine gave it to the frame ("scheme://host[:port]", "null"
// for an opaque one: a sandboxed frame, a data: one), read in a script world
// of the view's own that pages cannot reach. The engine does not say which frame started a navigation;
// code that must trust every frame of the page asks this list.
//
// Without a display (GtkSupport::available() false) the view is inert: a
// load fails at once with kNoDisplayError and script reports that error.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Callable.h"
#include "platform/core/Generation.h"
#include "platform/native/View.h"
#include "platform/runtime/BitmapData.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::native {

class WebCookieSync;

enum class NavigationPolicy { Allow, Refuse };

struct NavigationRequest {
  std::string url;
  bool mainFrame = true;
  bool userGesture = false;
};

struct LoadError {
  int code = 0;
  std::string url;
  std::string message;
};

class WebView : public View {
 public:
  static constexpr const char* kNoDisplayError = "no display for web views";
  using DecisionHandler = platform::Callable<NavigationPolicy(WebView&, const NavigationRequest&)>;
  using LoadHandler = platform::Callable<void(WebView&)>;
  using FailHandler = platform::Callable<void(WebView&, const LoadError&)>;
  using ProgressHandler = platform::Callable<void(WebView&, double progress)>;
  using ScriptResult = platform::Callable<void(const std::optional<std::string>& result, const std::string& error)>;

  explicit WebView(Rect frame);
  // Shares the page process of sharesProcessWith (when it has one).
  WebView(Rect frame, const WebView* sharesProcessWith);
  ~WebView() override;

  void setDecisionHandler(DecisionHandler h) { decide_ = std::move(h); }
  void setDidStartLoad(LoadHandler h) { started_ = std::move(h); }
  void setDidFinishLoad(LoadHandler h) { finished_ = std::move(h); }
  void setDidFailLoad(FailHandler h) { failed_ = std::move(h); }
  // The load's progress, 0..1, as the engine estimates it.
  void setDidChangeProgress(ProgressHandler h) { progress_ = std::move(h); }

  void loadURL(const std::string& url);
  void loadHTMLString(const std::string& html, const std::string& baseURL);
  void reload();
  void stopLoading();
  bool canGoBack() const;
  bool canGoForward() const;
  void goBack();
  void goForward();

  void evaluateScript(const std::string& script, ScriptResult done);
  // The page's own pixels where the view lies, as the page engine draws them
  // (the visible part, in the widget's device pixels); none when the engine
  // cannot give them (no display, not shown).
  using SnapshotResult = platform::Callable<void(platform::BitmapDataRef pixels)>;
  void snapshot(SnapshotResult done);
  // An agent of this view's own; the empty text goes back to the process-wide one.
  void setCustomUserAgent(const std::string& userAgent);
  std::string userAgent() const;

  std::string title() const;
  std::string url() const;
  double estimatedProgress() const;
  bool isLoading() const;
  const std::vector<std::string>& frameOrigins() const { return frameOrigins_; }
  // Finished loads since the view was made (tests wait on it).
  int loadsFinished() const { return loadsFinished_; }

  GtkWidget* widget() const { return widget_; }

  // From WebKit's signals.
  bool onDecide(const NavigationRequest& request);
  void onLoadEvent(int event);
  void onLoadFailed(const LoadError& error);
  void onProgress();
  void onFrameOrigin(const std::string& origin);

 private:
  void startLoad(std::string url, std::string html);
  void applyProcessUserAgent();
  void setEngineAgent(const std::string& agent);

  GtkWidget* widget_ = nullptr;
  std::shared_ptr<WebCookieSync> cookies_;
  // The newest load asked for: a load superseded while its cookies went in
  // never goes out (as the engine itself drops a load replaced before it starts).
  platform::Generation loads_;
  DecisionHandler decide_;
  LoadHandler started_, finished_;
  FailHandler failed_;
  ProgressHandler progress_;
  int loadsFinished_ = 0;
  std::vector<std::string> frameOrigins_;
  std::string userAgent_;
  bool ownAgent_ = false;
};

}  // namespace platform::native
