/*
 * Runs a view's one-time initialize when it arrives on the stage, and keeps the listeners a view
 * needs for its own working apart from ordinary handlers. Those listeners are both subscribed and
 * recorded, so restoreInternalListeners can subscribe them again after a removal by type has taken
 * them away with the rest.
 */
#include "engine/layout/View.h"

#include "engine/layout/ViewControl.h"

namespace tarvine {

const platform::ClassInfo& View::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<View>("View", &platform::Sprite::staticClassInfo())
          .custom(
              "alias", [](const View& v) { return v._alias.empty() ? platform::Value(nullptr) : platform::Value(v._alias); },
              [](View& v, const platform::Value& a) { v.setAlias(a.isNullish() ? std::string() : a.toString()); })
          .custom(
              "rootView",
              [](const View& v) {
                auto r = v.rootView();
                return r ? platform::Value(r) : platform::Value(nullptr);
              },
              [](View& v, const platform::Value& r) { v.setRootView(r.as<ViewControl>()); })
          .prop("isDispose", &View::isDispose, &View::setIsDispose)
          .build();
  return info;
}

View::View() : logger(Logger::getLogger(this)) {
  addInternalListener(platform::scene_event::ADDED_TO_STAGE, ownListener(&View::onAddedToStage));
}

View::~View() = default;

void View::dispose() {
  _isDispose = true;
  // With the record emptied first, a later restoreInternalListeners finds nothing to subscribe
  // again on a disposed view.
  internalListeners_.clear();
  platform::Sprite::dispose();
}

void View::onAddedToStage(platform::Event&) {
  if (_isInitialized) return;
  initialize();
  // Set only after initialize returns, so isInitialized() is still false while initialize runs.
  _isInitialized = true;
}

void View::initialize() {}

void View::addInternalListener(const std::string& type, const platform::Listener& listener) {
  internalListeners_.emplace_back(type, listener);
  addEventListener(type, listener);
}

void View::restoreInternalListeners(const std::string& type) {
  for (const auto& [t, l] : internalListeners_)
    if (type.empty() || t == type) addEventListener(t, l);
}

}  // namespace tarvine
