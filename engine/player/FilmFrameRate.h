#pragma once
// The one frame rate of recorded film. A recording advances the film by
// ticks of kTickSeconds (the recorder's timer runs at kTicksPerSecond) and
// keeps every kTicksPerPicture-th frame as a picture, so the video holds
// kPicturesPerSecond pictures a second: the player's recorded frame step,
// the recorder's timer and the video encoder's rate all read these.

namespace tarvine {

struct FilmFrameRate {
  static constexpr int kTicksPerSecond = 24;
  static constexpr int kTicksPerPicture = 2;
  static constexpr int kPicturesPerSecond = kTicksPerSecond / kTicksPerPicture;
  static constexpr double kTickSeconds = 1.0 / kTicksPerSecond;
  static constexpr double kPictureSeconds = 1.0 / kPicturesPerSecond;
  static constexpr double kTickMilliseconds = 1000.0 / kTicksPerSecond;
};

}  // namespace tarvine
