#pragma once
// Base of every screen controller. A controller class declares one reflected
// property for each view alias or context value it wants injected:
//
//   class PlayerAction : public tarvine::Action {
//     PLATFORM_OBJECT(PlayerAction)
//    public:
//     std::shared_ptr<Player> player;
//     void initialize(const std::shared_ptr<tarvine::IViewControl>& view) override;
//   };
//   const platform::ClassInfo& PlayerAction::staticClassInfo() {
//     static const auto info = platform::ClassBuilder<PlayerAction>("PlayerAction", &tarvine::Action::staticClassInfo())
//         .field("player", &PlayerAction::player).build();
//     return info;
//   }
//
// The template injects by name (setProperty) every context entry for which
// hasProperty answers true, then calls initialize with itself.

#include "engine/layout/IAction.h"
#include "platform/core/Object.h"

namespace tarvine {

class Action : public platform::Object, public IAction {
  PLATFORM_OBJECT(Action)
 public:
  Action() = default;
  // True exactly for the reflected properties of the controller's class chain.
  bool hasProperty(std::string_view name) const override;
  void initialize(const std::shared_ptr<IViewControl>& view) override;
};

}  // namespace tarvine
