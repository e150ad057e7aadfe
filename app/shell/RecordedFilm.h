#pragma once
// What the exporter (VideoHelper) needs of the film it records, in the
// player's own terms: one step of film time (renderManual), the film root
// drawn at a width (the snapshot's picture, before encoding), the film's
// length, its voice sound and background music, its play-stop listeners, and
// stopping at a step. The player is recorded through this view of it; tests
// record films whose frames and sound they make themselves.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/Callback.h"
#include "platform/core/ByteArray.h"
#include "platform/runtime/BitmapData.h"

namespace kestrova::app {

class RecordedFilm {
 public:
  using Bytes = std::shared_ptr<platform::ByteArray>;

  // One voice clip of the film (or its one dub track, without soundLength),
  // in seconds of film time.
  struct SoundClip {
    double start = 0;
    double end = 0;
    std::optional<double> soundLength;
    Bytes data;
  };

  virtual ~RecordedFilm() = default;

  // Advances the film by dt seconds and draws it; false without a film root.
  // When the film ends inside this call its play-stop listeners run.
  virtual bool renderManual(double dt) = 0;
  // The film root in its current state drawn `width` pixels wide (the height
  // by the film's aspect), opaque. The bitmap may be reused by the next call.
  virtual platform::BitmapDataRef displayShot(double width) = 0;
  virtual double totalTime() const = 0;
  virtual int currentStep() const = 0;
  // Stops the film and shows the start of that step.
  virtual void gotoAndStop(int step) = 0;
  // No object of the film shows a selection.
  virtual void clearSelection() = 0;
  virtual void addPlayStopListener(const tarvine::Callback& listener) = 0;
  virtual void removePlayStopListener(const tarvine::Callback& listener) = 0;
  virtual std::vector<SoundClip> loadSoundList() = 0;
  // The background music's id; empty when the film has none.
  virtual std::string getBGMusic() = 0;
  // The MP3 bytes of a loaded sound; null when there are none.
  virtual Bytes getAudioBytes(const std::string& name) = 0;
};

}  // namespace kestrova::app
