/*
 * Turns the stage's calls on the "webview" context into calls on the one page view controller. The
 * functions read their arguments by position, convert between stage pixels and whole points where
 * a rectangle is involved, and wrap the answer as a runtime object. They reach the controller
 * through controller(), which first binds its events to the calling context. The constructor ties
 * the stage's names to these functions, and dispose takes the page view off the screen.
 */
#include "bridge/native/WebViewContext.h"

#include <cmath>
#include <string>

#include "bridge/native/ANEUtil.h"
#include "bridge/native/NativeArgs.h"
#include "platform/core/RunLoop.h"
#include "platform/native/Screen.h"

namespace kestrova::native {

namespace {

using platform::trace;

int32_t screenWidth() { return static_cast<int32_t>(std::trunc(platform::native::Screen::mainBounds().width)); }
int32_t toPoints(double stagePixels) { return ANEUtil::toPoints(stagePixels, screenWidth()); }
// Cutting fractions both ways loses the odd pixel: on a 375-point screen the factor is 0.5, so 101
// stage pixels become 50 points and come back as 100.
int32_t toStagePixels(int32_t points) {
  return static_cast<int32_t>(std::trunc(points / ANEUtil::getDeviceSize(screenWidth())));
}

// Status events go to the context that called last. A function that used sharedManager() directly
// would leave them with the earlier one.
UIWebViewController& controller(FREContext ctx) {
  UIWebViewController& c = UIWebViewController::sharedManager();
  c.freContext = ctx;
  return c;
}

FREObject yes() {
  FREObject r = nullptr;
  FRENewObjectFromBool(1, &r);
  return r;
}
FREObject boolean(bool value) {
  FREObject r = nullptr;
  FRENewObjectFromBool(value ? 1 : 0, &r);
  return r;
}
FREObject text(const std::string& value) {
  FREObject r = nullptr;
  FRENewObjectFromUTF8(static_cast<uint32_t>(value.size()), reinterpret_cast<const uint8_t*>(value.c_str()), &r);
  return r;
}
FREObject number(int32_t value) {
  FREObject r = nullptr;
  FRENewObjectFromInt32(value, &r);
  return r;
}

struct Rect {
  int32_t x = 0, y = 0;
  uint32_t width = 0, height = 0;
};
// The index first is that of x, and y, width and height follow it, so createWebView passes 1 to
// skip the tag and setViewPort passes 0. The readers' results are ignored: a field that is not
// written keeps the 0 from Rect.
Rect rectArgs(uint32_t argc, FREObject argv[], uint32_t first) {
  Rect r;
  NativeArgs::int32(argc, argv, first, &r.x);
  NativeArgs::int32(argc, argv, first + 1, &r.y);
  NativeArgs::uint32(argc, argv, first + 2, &r.width);
  NativeArgs::uint32(argc, argv, first + 3, &r.height);
  return r;
}

// Gives an empty text when the reader stores nothing, so callers cannot tell a missing argument
// from an empty one.
std::string textArg(uint32_t argc, FREObject argv[], uint32_t index) {
  std::string out;
  NativeArgs::text(argc, argv, index, &out);
  return out;
}

// Serves the table names that have no work here, such as "onPause"; it still rebinds the events
// and answers true, so the stage sees success.
FREObject nothingDone(FREContext ctx, void*, uint32_t, FREObject[]) {
  controller(ctx);
  return yes();
}

FREObject getLayerType(FREContext ctx, void*, uint32_t, FREObject[]) {
  return text(controller(ctx).getLayerType());
}
FREObject getUserAgent(FREContext ctx, void*, uint32_t, FREObject[]) {
  return text(controller(ctx).getUserAgent());
}
FREObject createWebView(FREContext ctx, void*, uint32_t argc, FREObject argv[]) {
  UIWebViewController& c = controller(ctx);
  FREDispatchStatusEventAsync(ctx, reinterpret_cast<const uint8_t*>("test5"), reinterpret_cast<const uint8_t*>("debug"));
  const std::string tag = textArg(argc, argv, 0);
  const Rect r = rectArgs(argc, argv, 1);
  // Each value is converted by itself: on a 375-point screen the stage rectangle 0, 421, 750, 913
  // opens at 0, 210 with the size 375 by 456.
  c.open(tag, toPoints(r.x), toPoints(r.y), toPoints(r.width), toPoints(r.height));
  return yes();
}
FREObject setViewPort(FREContext ctx, void*, uint32_t argc, FREObject argv[]) {
  const Rect r = rectArgs(argc, argv, 0);
  controller(ctx).setViewPort(toPoints(r.x), toPoints(r.y), toPoints(r.width), toPoints(r.height));
  return yes();
}
FREObject setUserAgentTag(FREContext ctx, void*, uint32_t argc, FREObject argv[]) {
  controller(ctx).setUserAgentTag(textArg(argc, argv, 0));
  return yes();
}
FREObject loadUrl(FREContext ctx, void*, uint32_t argc, FREObject argv[]) {
  controller(ctx).loadURL(textArg(argc, argv, 0));
  return yes();
}
FREObject reLoad(FREContext ctx, void*, uint32_t, FREObject[]) {
  controller(ctx).reload();
  return yes();
}
FREObject stopLoading(FREContext ctx, void*, uint32_t, FREObject[]) {
  controller(ctx).stopLoading();
  return yes();
}
FREObject goBack(FREContext ctx, void*, uint32_t, FREObject[]) {
  controller(ctx).goBack();
  return yes();
}
FREObject goForward(FREContext ctx, void*, uint32_t, FREObject[]) {
  controller(ctx).goForward();
  return yes();
}
// The stage's "hide" is the controller's close, which keeps the page view object for a later show.
FREObject hide(FREContext ctx, void*, uint32_t, FREObject[]) {
  controller(ctx).close();
  return yes();
}
FREObject show(FREContext ctx, void*, uint32_t, FREObject[]) {
  controller(ctx).show();
  return yes();
}
FREObject clearHistory(FREContext ctx, void*, uint32_t, FREObject[]) {
  controller(ctx).clearHistory();
  return yes();
}
FREObject canGoBack(FREContext ctx, void*, uint32_t, FREObject[]) { return boolean(controller(ctx).canGoBack()); }
FREObject canGoForward(FREContext ctx, void*, uint32_t, FREObject[]) {
  return boolean(controller(ctx).canGoForward());
}
FREObject getX(FREContext ctx, void*, uint32_t, FREObject[]) { return number(toStagePixels(controller(ctx).getX())); }
FREObject getY(FREContext ctx, void*, uint32_t, FREObject[]) { return number(toStagePixels(controller(ctx).getY())); }
FREObject getWidth(FREContext ctx, void*, uint32_t, FREObject[]) {
  return number(toStagePixels(controller(ctx).getWidth()));
}
FREObject getHeight(FREContext ctx, void*, uint32_t, FREObject[]) {
  return number(toStagePixels(controller(ctx).getHeight()));
}
FREObject getTitle(FREContext ctx, void*, uint32_t, FREObject[]) { return text(controller(ctx).getTitle()); }
FREObject getUrl(FREContext ctx, void*, uint32_t, FREObject[]) { return text(controller(ctx).getUrl()); }
// One origin per line.
FREObject getFrameOrigins(FREContext ctx, void*, uint32_t, FREObject[]) {
  std::string lines;
  // Each origin ends with a line break, the last one too, so splitting the text at line breaks
  // gives an empty last piece. Without a page view the text is empty.
  for (const std::string& origin : controller(ctx).getFrameOrigins()) lines += origin + "\n";
  return text(lines);
}
// Leaves the event target as it is and gives back no object at all, unlike the functions that
// answer yes.
FREObject capturePicture(FREContext, void*, uint32_t, FREObject[]) { return nullptr; }

}  // namespace

WebViewContext& WebViewContext::sharedManager() {
  static WebViewContext* instance = nullptr;
  if (!instance) instance = new WebViewContext();  // lives as long as the process
  return *instance;
}

WebViewContext::WebViewContext() {
  // The stage calls by these names, so their spelling, "reLoad" included, is part of the interface
  // and may differ from the controller's method names.
  setFunctions({
      {"getLayerType", getLayerType},   {"getUserAgent", getUserAgent},   {"createWebView", createWebView},
      {"setViewPort", setViewPort},     {"setUserAgentTag", setUserAgentTag}, {"setLayerType", nothingDone},
      {"requestFocus", nothingDone},    {"loadUrl", loadUrl},             {"loadData", nothingDone},
      {"reLoad", reLoad},               {"stopLoading", stopLoading},     {"goBack", goBack},
      {"goForward", goForward},         {"hide", hide},                   {"show", show},
      {"clearHistory", clearHistory},   {"canGoBack", canGoBack},         {"canGoForward", canGoForward},
      {"onResume", nothingDone},        {"onPause", nothingDone},         {"pauseTimers", nothingDone},
      {"resumeTimers", nothingDone},    {"getX", getX},                   {"getY", getY},
      {"getWidth", getWidth},           {"getHeight", getHeight},         {"getTitle", getTitle},
      {"getUrl", getUrl},               {"getFrameOrigins", getFrameOrigins}, {"capturePicture", capturePicture},
  });
}

// The controller lives on after this; the next createWebView makes a fresh page view in it.
void WebViewContext::dispose() {
  UIWebViewController::sharedManager().removeWebView();
  trace("dispose");
}

}  // namespace kestrova::native
