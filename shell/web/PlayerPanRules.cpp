/*
 * Classifies a drag by its dominant axis and starting point, and turns vertical velocity into a
 * bounded volume.
 */
#include "shell/web/PlayerPanRules.h"

#include <algorithm>
#include <cmath>

namespace kestrova::shell {

// A translation of (12, 4) has the ratio 3 and is a seek; (8, 4) reaches it on neither axis and
// stays undecided.
PanKind PlayerPanRules::decide(double tx, double ty, double firstX, double firstY, double m, double n) {
  const double ax = std::fabs(tx), ay = std::fabs(ty);
  // A quotient by zero is infinite; 0 / 0 is no number and fails every comparison.
  if ((ty == 0 && ax >= kMinimumMove) || ax / ay >= kDominance) return PanKind::Seek;
  if ((tx == 0 && ay >= kMinimumMove) || ay / ax >= kDominance) {
    bool awayFromEdges = firstY >= kEdgeBand && firstY <= n - kEdgeBand;
    if (!awayFromEdges) return PanKind::Undecided;
    return firstX >= m / 2 ? PanKind::Volume : PanKind::Brightness;
  }
  return PanKind::Undecided;
}

double PlayerPanRules::volumeAfter(double volume, double vy) const {
  // A negative vy raises the volume: -1300 off a tablet adds 0.1.
  return std::clamp(volume - vy / (tablet_ ? 20000 : 13000), 0.0, 1.0);
}

}  // namespace kestrova::shell
