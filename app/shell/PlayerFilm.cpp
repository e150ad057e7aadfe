#include "app/shell/PlayerFilm.h"

#include "engine/foundation/Logger.h"

namespace kestrova::app {

std::shared_ptr<RecordedFilm> PlayerFilm::of(std::shared_ptr<tarvine::Player> player) {
  if (player)
    tarvine::Logger::getLogger("kestrova.PlayerFilm").error(0, "this build has no player to record");
  return nullptr;
}

}  // namespace kestrova::app
