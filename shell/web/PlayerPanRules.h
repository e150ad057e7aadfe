#pragma once
// The arithmetic of the player's drags: which kind a drag becomes from its
// translation and where it went down, and how far each event moves the
// position, the volume or the brightness (velocity over a divisor that is
// larger on tablets). Pure functions; the overlay applies the results.

namespace kestrova::shell {

enum class PanKind { Undecided = -1, Brightness = 0, Volume = 1, Seek = 2 };

class PlayerPanRules {
 public:
  static constexpr double kMinimumMove = 5;
  static constexpr double kDominance = 3;
  static constexpr double kEdgeBand = 30;
  static constexpr double kCancelBand = 50;

  explicit PlayerPanRules(bool tablet) : tablet_(tablet) {}

  // m and n: the larger and smaller side of the overlay; firstX/firstY where the touch went down.
  static PanKind decide(double tx, double ty, double firstX, double firstY, double m, double n);
  // A seek released (or moving) this close to the left or right edge is dropped.
  static bool inCancelBand(double lx, double m) { return lx <= kCancelBand || lx >= m - kCancelBand; }

  double seekStep(double vx) const { return vx / (tablet_ ? 200 : 100); }
  // The volume after one event, within 0 to 1.
  double volumeAfter(double volume, double vy) const;
  // The brightness after one event (the screen keeps it within 0 to 1).
  double brightnessAfter(double brightness, double vy) const { return brightness - vy / (tablet_ ? 25000 : 15000); }

 private:
  bool tablet_;
};

}  // namespace kestrova::shell
