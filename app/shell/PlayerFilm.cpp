/*
 * Lets the exporter drive a player through the RecordedFilm interface, mostly by passing calls
 * straight on. Two methods do more: displayShot adds the film root and its place to the request,
 * and loadSoundList turns a loosely typed list into clips. The methods use the player without a
 * check, so code whose player may be null has to come through of().
 */
#include "app/shell/PlayerFilm.h"

#include <cmath>

#include "engine/foundation/Logger.h"
#include "engine/player/Player.h"
#include "engine/player/Snapshot.h"

namespace kestrova::app {

std::shared_ptr<RecordedFilm> PlayerFilm::of(std::shared_ptr<tarvine::Player> player) {
  if (!player) return nullptr;
  return std::make_shared<PlayerFilm>(std::move(player));
}

PlayerFilm::PlayerFilm(std::shared_ptr<tarvine::Player> player) : player_(std::move(player)) {}

bool PlayerFilm::renderManual(double dt) { return player_->renderManual(dt); }

platform::BitmapDataRef PlayerFilm::displayShot(double width) {
  return tarvine::Snapshot::displayShot(player_->movie(), player_->x(), player_->y(), width);
}

double PlayerFilm::totalTime() const { return player_->totalTime(); }

int PlayerFilm::currentStep() const { return player_->currentStep(); }

void PlayerFilm::gotoAndStop(int step) { player_->gotoAndStop(step); }

void PlayerFilm::clearSelection() { player_->setSelected(nullptr); }

void PlayerFilm::addPlayStopListener(const tarvine::Callback& listener) { player_->addPlayStopListener(listener); }

void PlayerFilm::removePlayStopListener(const tarvine::Callback& listener) {
  player_->removePlayStopListener(listener);
}

std::vector<RecordedFilm::SoundClip> PlayerFilm::loadSoundList() {
  std::vector<SoundClip> clips;
  const platform::Value list = player_->loadSoundList();
  // Anything but an array counts as a film without voice clips, not as an error.
  if (!list.isArray()) return clips;
  for (size_t i = 0; i < list.length(); ++i) {
    const platform::Value entry = list.at(i);
    const double start = entry.get("start").toNumber();
    const double end = entry.get("end").toNumber();
    // One test refuses both NaN and infinite times. The order of the two is not checked: a clip
    // with start 3 and end 2 passes. The index in the log is the place in the player's list, not
    // in the result.
    if (!std::isfinite(start) || !std::isfinite(end)) {
      tarvine::Logger::getLogger("kestrova.PlayerFilm").warn("voice clip without its times, left out", static_cast<double>(i));
      continue;
    }
    SoundClip clip;
    clip.start = start;
    clip.end = end;
    const platform::Value length = entry.get("soundLength");
    // A missing, null or non-finite length leaves the clip's soundLength at its initial value, and
    // the clip is kept.
    if (!length.isUndefined() && !length.isNull() && std::isfinite(length.toNumber()))
      clip.soundLength = length.toNumber();
    clip.data = entry.get("data").bytes();
    clips.push_back(std::move(clip));
  }
  return clips;
}

// The caller can't tell a film without music from one with an empty music name.
std::string PlayerFilm::getBGMusic() { return player_->getBGMusic().value_or(""); }

RecordedFilm::Bytes PlayerFilm::getAudioBytes(const std::string& name) { return player_->getAudioBytes(tarvine::Text(name)); }

}  // namespace kestrova::app
