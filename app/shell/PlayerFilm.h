#pragma once
// The player as the exporter records it: a RecordedFilm over a tarvine::Player
// (renderManual, the snapshot's picture of its film root, its sound list and
// music, its play-stop listeners). Null for a null player, and while this
// build has no player to record.

#include <memory>

#include "app/shell/RecordedFilm.h"

namespace tarvine {
class Player;
}

namespace kestrova::app {

class PlayerFilm {
 public:
  PlayerFilm() = delete;
  static std::shared_ptr<RecordedFilm> of(std::shared_ptr<tarvine::Player> player);
};

}  // namespace kestrova::app
