#pragma once
// The device's sound volume and screen brightness as the player's drags
// change them: process-wide levels from 0 to 1; a level set outside that
// range is kept at the nearest end (a level that is no number changes
// nothing). reset() restores the start levels (tests).

namespace kestrova::shell {

class SystemVolume {
 public:
  SystemVolume() = delete;
  static double volume() { return volume_; }
  static void setVolume(double volume);
  static double brightness() { return brightness_; }
  static void setBrightness(double brightness);
  static void reset();

 private:
  static inline double volume_ = 0.5;
  static inline double brightness_ = 0.5;
};

}  // namespace kestrova::shell
