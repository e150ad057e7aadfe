#pragma once
// A film the export tests record: it plays for `stopAt` seconds of film time
// (never when negative), then runs its play-stop listeners; its picture is a
// flat colour per second of film time (red, green, blue, ...) with a white
// square moving across, drawn at `pictureWidth` x `pictureHeight`.

#include <cmath>
#include <vector>

#include "app/shell/RecordedFilm.h"

namespace apptest {

class FakeFilm : public kestrova::app::RecordedFilm {
 public:
  static constexpr uint32_t kColours[] = {0xFFD02020, 0xFF20C020, 0xFF2020D0, 0xFFD0D020};

  bool renderManual(double dt) override {
    time += dt;
    ++renders;
    if (!stopped && stopAt >= 0 && time >= stopAt - 1e-9) {
      stopped = true;
      const auto listeners = stopListeners;
      for (const auto& l : listeners) l({});
    }
    return true;
  }
  platform::BitmapDataRef displayShot(double width) override {
    ++shots;
    shotWidth = width;
    if (!picture) picture = platform::BitmapData::create(pictureWidth, pictureHeight, false, 0xFF000000);
    const int second = static_cast<int>(std::floor(time + 1e-9));
    picture->fillRect(picture->rect(), colourAt(time));
    const int side = pictureHeight / 4;
    const int x = static_cast<int>((time - second) * (pictureWidth - side));
    picture->fillRect(platform::Rectangle(x, side, side, side), 0xFFFFFFFF);
    return picture;
  }
  static uint32_t colourAt(double t) { return kColours[static_cast<int>(std::floor(t + 1e-9)) % 4]; }
  double totalTime() const override { return total; }
  int currentStep() const override { return step; }
  void gotoAndStop(int s) override { stoppedAtStep = s; }
  void clearSelection() override { selectionCleared = true; }
  void addPlayStopListener(const tarvine::Callback& l) override {
    removePlayStopListener(l);
    stopListeners.push_back(l);
  }
  void removePlayStopListener(const tarvine::Callback& l) override { std::erase(stopListeners, l); }
  std::vector<SoundClip> loadSoundList() override { return sounds; }
  std::string getBGMusic() override { return music; }
  Bytes getAudioBytes(const std::string& name) override { return name == music ? musicBytes : nullptr; }

  double total = 2;
  double stopAt = 2;
  double time = 0;
  int step = 3;
  int pictureWidth = 640, pictureHeight = 360;
  std::vector<SoundClip> sounds;
  std::string music;
  Bytes musicBytes;

  bool stopped = false;
  int renders = 0, shots = 0;
  double shotWidth = 0;
  int stoppedAtStep = -1;
  bool selectionCleared = false;
  std::vector<tarvine::Callback> stopListeners;
  platform::BitmapDataRef picture;
};

}  // namespace apptest
