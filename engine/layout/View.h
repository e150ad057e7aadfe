#pragma once
// Base of every engine view: a container sprite of the scene graph with an
// alias, a weak link to the layout template that built it (its root view),
// a one-time initialize run the first time it comes under the stage, and a
// disposed flag.

#include <memory>
#include <string>

#include "engine/layout/IView.h"
#include "engine/foundation/Logger.h"
#include "platform/scene/Sprite.h"

namespace tarvine {

class ViewControl;

class View : public platform::Sprite, public virtual IView {
  PLATFORM_OBJECT(View)
 public:
  View();
  ~View() override;

  // Marks the view disposed, then frees children and listeners.
  void dispose() override;
  // Runs initialize() the first time; a throwing initialize runs again on the
  // next arrival.
  virtual void onAddedToStage(platform::Event& e);
  // The one-time set-up hook of subclasses.
  virtual void initialize();

  const std::string& alias() const override { return _alias; }
  void setAlias(const std::string& alias) override { _alias = alias; }
  std::shared_ptr<ViewControl> rootView() const { return _rootView.lock(); }
  void setRootView(const std::shared_ptr<ViewControl>& root) { _rootView = root; }
  bool isDispose() const { return _isDispose; }
  void setIsDispose(bool value) { _isDispose = value; }
  bool isInitialized() const { return _isInitialized; }

 protected:
  // Subscribes a listener the view keeps for itself: removing handlers by
  // type (removeEvents) leaves it in place.
  void addInternalListener(const std::string& type, const platform::Listener& listener);
  // Puts back the internal listeners of a type (every type when empty)
  // after a removal of listeners.
  void restoreInternalListeners(const std::string& type);

  Logger logger;

 private:
  std::string _alias;
  std::weak_ptr<ViewControl> _rootView;
  bool _isInitialized = false;
  bool _isDispose = false;
  std::vector<std::pair<std::string, platform::Listener>> internalListeners_;
};

using ViewRef = std::shared_ptr<View>;

}  // namespace tarvine
