/*
 * Keeps a stack of screen ids and shows the screen of the top one. Push and pop follow the same
 * path: hideActive unhooks and removes the current screen, the stack changes, then showTop gets
 * the new top's screen from its item, sets it up and adds it as a child. Events of the screen lead
 * back into this path through onPopEvent and the push listeners.
 */
#include "platform/ui/StackScreenNavigator.h"

#include <stdexcept>

#include "platform/ui/IScreen.h"

namespace platform::ui {

namespace {
// activeScreenID returns a reference, so the answer for an empty stack has to be an object that
// outlives the call.
const std::string kNoScreen;
}

const ClassInfo& StackScreenNavigator::staticClassInfo() {
  static const auto info =
      ClassBuilder<StackScreenNavigator>("StackScreenNavigator", &Control::staticClassInfo()).build();
  return info;
}

StackScreenNavigator::StackScreenNavigator() = default;
StackScreenNavigator::~StackScreenNavigator() = default;

void StackScreenNavigator::addScreen(const std::string& id, StackScreenNavigatorItemRef item) {
  items_[id] = std::move(item);
}

// An id on the stack must keep its entry, because showTop looks it up with at() when a pop
// uncovers it.
bool StackScreenNavigator::removeScreen(const std::string& id) {
  for (const std::string& s : stack_)
    if (s == id) return false;
  return items_.erase(id) > 0;
}

bool StackScreenNavigator::hasScreen(const std::string& id) const { return items_.count(id) > 0; }

StackScreenNavigatorItemRef StackScreenNavigator::getScreen(const std::string& id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second;
}

// When the stack isn't empty only the id is recorded; the screen shown stays.
void StackScreenNavigator::setRootScreenID(const std::string& id) {
  rootScreenID_ = id;
  if (stack_.empty() && !id.empty()) pushScreen(id);
}

const std::string& StackScreenNavigator::activeScreenID() const {
  return stack_.empty() ? kNoScreen : stack_.back();
}

// The check comes before hideActive, so an unknown id throws with the stack and the current screen
// untouched.
DisplayObjectRef StackScreenNavigator::pushScreen(const std::string& id) {
  if (!hasScreen(id)) throw std::invalid_argument("Screen with id '" + id + "' cannot be shown: no such screen.");
  hideActive();
  stack_.push_back(id);
  showTop();
  return activeScreen_;
}

DisplayObjectRef StackScreenNavigator::popScreen() {
  if (stack_.size() <= 1) return activeScreen_;
  hideActive();
  stack_.pop_back();
  showTop();
  return activeScreen_;
}

DisplayObjectRef StackScreenNavigator::popToRootScreen() {
  if (stack_.size() <= 1) return activeScreen_;
  hideActive();
  stack_.resize(1);
  showTop();
  return activeScreen_;
}

void StackScreenNavigator::hideActive() {
  if (!activeScreen_) return;
  // Moved into locals so the members are already clear during the clean-up; the local reference
  // keeps the screen alive until it has been removed.
  DisplayObjectRef screen = std::move(activeScreen_);
  StackScreenNavigatorItemRef item = std::move(activeItem_);
  activeScreen_ = nullptr;
  for (const std::string& type : item->popEvents())
    screen->removeEventListener(type, callable_mp(this, &StackScreenNavigator::onPopEvent));
  // These listeners wrap lambdas made in showTop, so the very objects that were added are kept for
  // taking them off.
  for (const auto& [type, listener] : pushListeners_) screen->removeEventListener(type, listener);
  pushListeners_.clear();
  if (auto* s = dynamic_cast<IScreen*>(screen.get())) s->setOwner(nullptr);
  removeChild(screen, item->canDispose());
}

void StackScreenNavigator::showTop() {
  const std::string id = stack_.back();
  StackScreenNavigatorItemRef item = items_.at(id);
  DisplayObjectRef screen = item->getScreen();
  if (!screen) throw std::logic_error("Screen with id '" + id + "' was not made.");
  // Set before addChild, so the values are in place when the screen reaches the stage.
  for (const std::string& key : item->properties().keys()) screen->setProperty(key, item->properties().get(key));
  if (auto* s = dynamic_cast<IScreen*>(screen.get())) {
    s->setScreenID(id);
    s->setOwner(std::static_pointer_cast<StackScreenNavigator>(shared_from_this()));
  }
  for (const std::string& type : item->popEvents())
    screen->addEventListener(type, callable_mp(this, &StackScreenNavigator::onPopEvent));
  for (const auto& entry : item->pushEvents()) {
    const auto& type = entry.first;
    // The target id is copied into the lambda; changing the item's push events later doesn't
    // affect a screen already shown.
    Listener l = callable_fn<void(Event&)>(this, [this, target = entry.second](Event&) { pushScreen(target); });
    screen->addEventListener(type, l);
    pushListeners_.emplace_back(type, l);
  }
  activeScreen_ = screen;
  activeItem_ = item;
  screen->setPosition(0, 0);
  // A navigator still without a size leaves the screen its own, which draw then offers as the
  // navigator's size.
  if (width() > 0) screen->setWidth(width());
  if (height() > 0) screen->setHeight(height());
  addChild(screen);
  // Dispatched last, when the stack and activeScreen_ agree again and a listener can read both.
  dispatchEventWith(CHANGE);
}

void StackScreenNavigator::onPopEvent(Event&) { popScreen(); }

void StackScreenNavigator::draw() {
  setSizeInternal(activeScreen_ ? activeScreen_->width() : 0, activeScreen_ ? activeScreen_->height() : 0);
  if (activeScreen_) {
    activeScreen_->setWidth(width());
    activeScreen_->setHeight(height());
  }
}

void StackScreenNavigator::dispose() {
  // A screen object the item holds for reuse is taken off first, so it is no longer a child when
  // Control::dispose runs.
  if (activeScreen_ && activeItem_ && !activeItem_->canDispose()) removeChild(activeScreen_);
  activeScreen_ = nullptr;
  activeItem_ = nullptr;
  Control::dispose();
}

}  // namespace platform::ui
