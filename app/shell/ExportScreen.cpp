/*
 * Runs one export from request to result. start loads the film and pushes the screen on the back
 * stack; then share, fail or onBack ends it. All three go through complete, which dispatches the
 * result and clears. The flag onBackStack_ guards this: start sets it, clear drops it, and outside
 * that span the three return at once.
 */
#include "app/shell/ExportScreen.h"

#include "app/shell/BackManager.h"
#include "app/shell/Common.h"
#include "app/shell/ExportAction.h"
#include "engine/foundation/Logger.h"
#include "engine/foundation/SystemUtil.h"
#include "engine/player/Player.h"
#include "engine/widgets/Loading.h"

namespace kestrova::app {

namespace {
// A missing or null field becomes an empty string, not the text form of null.
std::string text(const platform::Value& data, const char* key) {
  platform::Value v = data.get(key);
  return v.isNullish() ? std::string() : v.toString();
}

// Whether the loading overlay shown lies in that layout.
bool overlayIn(const tarvine::UITemplateRef& layout) {
  // The current overlay may belong to another screen, so its ancestors are searched for this
  // layout before anyone cancels it.
  auto overlay = tarvine::Loading::current();
  for (platform::DisplayObject* p = overlay ? overlay->parent() : nullptr; p; p = p->parent())
    if (p == layout.get()) return true;
  return false;
}
}  // namespace

const platform::ClassInfo& ExportScreen::staticClassInfo() {
  static const auto info = platform::ClassBuilder<ExportScreen>("ExportScreen", &TopScreen::staticClassInfo()).build();
  return info;
}

ExportScreen::ExportScreen() {
  addOwnListener(BackManager::EVENT_BACK, &ExportScreen::onBackEvent);
  addOwnListener(platform::ui::Control::RESIZE, &ExportScreen::onResize);
}

ExportScreen::~ExportScreen() = default;

void ExportScreen::initialize() {
  TopScreen::initialize();
  fillWithLayout("export", tarvine::UITemplate::InteractionClass::of<ExportAction>(), height());
}

void ExportScreen::resize(double w, double h) {
  // A zero or negative size is skipped, so the layout keeps its last usable one. The template is
  // also null once clear has run.
  if (w > 0 && h > 0 && _uiTemplate) {
    _uiTemplate->setWidth(w);
    _uiTemplate->setHeight(h);
  }
}

void ExportScreen::onResize(platform::Event&) { resize(width(), height()); }

void ExportScreen::start(const platform::Value& data) {
  // Kept for share, which later copies weiboId and token from it into the result.
  _context = data;
  if (auto film = player())
    film->loadRemote(text(data, "scriptId"), text(data, "scriptUrl"), data.get("requestHeaders"));
  // shared_from_this needs the screen to be owned by a shared pointer already. The flag goes with
  // the push, since clear pops only when it is set.
  BackManager::instance().push(std::static_pointer_cast<platform::EventDispatcher>(shared_from_this()));
  onBackStack_ = true;
}

void ExportScreen::onBack() {
  if (!onBackStack_) return;
  // The recorder's later empty completion does nothing.
  if (auto film = player()) film->stopRecordVideo();
  complete(platform::Value(nullptr));
}

void ExportScreen::share(const std::string& videoPath) {
  if (!onBackStack_) return;
  platform::Value result = platform::Value::map();
  result.set("isShare", platform::Value(true));
  result.set("weiboId", _context.get("weiboId"));
  result.set("token", _context.get("token"));
  result.set("videoPath", platform::Value(videoPath));
  complete(result);
}

void ExportScreen::fail(const std::string& why) {
  if (!onBackStack_) return;
  tarvine::Logger::getLogger("kestrova.app.ExportScreen").error(0, "export ended without a video", why);
  // Cancelled before complete, so handlers of the event no longer find the overlay; clear would
  // remove it only after they ran.
  if (overlayIn(_uiTemplate)) tarvine::Loading::cancel();
  complete(platform::Value(nullptr));
}

void ExportScreen::complete(const platform::Value& result) {
  auto self = shared_from_this();  // kept alive through the handlers of "complete"
  // Sent before clear, so handlers still find the layout and the back-stack entry in place.
  dispatchEventWith(COMPLETE, false, result);
  clear();
}

void ExportScreen::clear() {
  if (_uiTemplate) {
    // Has to come before the layout is disposed and forgotten, while overlayIn can still trace the
    // overlay to it.
    if (overlayIn(_uiTemplate)) tarvine::Loading::cancel();
    if (_uiTemplate->parent() == this) removeChild(_uiTemplate);
    _uiTemplate->dispose();
    _uiTemplate = nullptr;
  }
  // pop removes whatever is on top, so entries pushed above this screen must be gone by now.
  // Dropping the flag keeps a second clear from popping another screen's entry.
  if (onBackStack_) {
    onBackStack_ = false;
    BackManager::instance().pop();
  }
  tarvine::SystemUtil::instance().gc();
}

}  // namespace kestrova::app
