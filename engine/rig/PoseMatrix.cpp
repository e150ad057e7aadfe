/*
 * Multiplies a key frame's scale, then its rotation or skew, onto the caller's matrix. Each step
 * shifts the pivot to the origin and back, so that point stays fixed.
 */
#include "engine/rig/PoseMatrix.h"

#include "engine/foundation/BitmapUtil.h"
#include "engine/foundation/MathUtil.h"
#include "engine/model/ConfigInfo.h"
#include "engine/rig/Degrees.h"

namespace tarvine {

double PoseMatrix::cut(double v) {
  return MathUtil::floor(v, 10000);
}

void PoseMatrix::deform(platform::Matrix& m, const AnimFrameInfo& f, double px, double py, double w, double h,
                        Turn turn) {
  if (f.sxa != 0 || f.sya != 0) {
    const double ip = ConfigInfo::instance()->imagePixel;
    m.translate(-px, -py);
    // With imagePixel 2, sxa 5 and w 100 the factor is 1.1, adding 10 pixels; a zero sya gives
    // factor 1.
    m.scale(ip * f.sxa / w + 1, ip * f.sya / h + 1);
    m.translate(px, py);
  } else if (f.sx != 1 || f.sy != 1) {
    m.translate(-px, -py);
    m.scale(f.sx, f.sy);
    m.translate(px, py);
  }
  // A rotation applied here excludes the skew.
  if (turn == Turn::RotateOrSkew && f.rotate != 0) {
    m.translate(-px, -py);
    m.rotate(Degrees(f.rotate).radians().value());
    m.translate(px, py);
  } else if (f.chamferX != 0 || f.chamferY != 0) {
    m.translate(-px, -py);
    BitmapUtil::skew(&m, Degrees(f.chamferX).radians().value(), Degrees(f.chamferY).radians().value());
    m.translate(px, py);
  }
}

}  // namespace tarvine
