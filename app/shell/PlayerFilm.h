#pragma once
// The player as the exporter records it: a RecordedFilm over a tarvine::Player.
// renderManual, the film's length and step, stopping at a step, the
// selection and the play-stop listeners are the player's own; the picture is
// Snapshot's picture of the film root (the player's place on the stage as
// offset, the pixels Snapshot's displayShotBytes would encode); the sound list
// is the player's loadSoundList() read into clips (maps without "data" or
// with a "start"/"end" that is not a number are left out, logged); the music
// and its bytes come from getBGMusic/getAudioBytes. The view holds the
// player strongly for as long as the exporter records it. of() answers null
// for a null player.

#include <memory>

#include "app/shell/RecordedFilm.h"

namespace tarvine {
class Player;
}

namespace kestrova::app {

class PlayerFilm : public RecordedFilm {
 public:
  static std::shared_ptr<RecordedFilm> of(std::shared_ptr<tarvine::Player> player);

  explicit PlayerFilm(std::shared_ptr<tarvine::Player> player);

  bool renderManual(double dt) override;
  platform::BitmapDataRef displayShot(double width) override;
  double totalTime() const override;
  int currentStep() const override;
  void gotoAndStop(int step) override;
  void clearSelection() override;
  void addPlayStopListener(const tarvine::Callback& listener) override;
  void removePlayStopListener(const tarvine::Callback& listener) override;
  std::vector<SoundClip> loadSoundList() override;
  std::string getBGMusic() override;
  Bytes getAudioBytes(const std::string& name) override;

 private:
  std::shared_ptr<tarvine::Player> player_;
};

}  // namespace kestrova::app
