#pragma once
// The arithmetic every posed object shares: the four-decimal cut of pivot
// coordinates and the deformation of a key frame about a pivot.
//
// deform(m, frame, px, py, w, h, turn) multiplies onto m, about (px, py):
// the scale (by sxa, sya added pixels of the w x h picture, each
// ConfigInfo::imagePixel pixels per unit, when either is set; else by sx,
// sy), then, with Turn::RotateOrSkew and a rotate, the rotation; else the
// skew by chamferX, chamferY. Steps that are neutral are skipped.

#include "engine/model/AnimFrameInfo.h"
#include "platform/runtime/Matrix.h"

namespace tarvine {

class PoseMatrix {
 public:
  enum class Turn { Skew, RotateOrSkew };

  // v cut (floored) to four decimals.
  static double cut(double v);
  static void deform(platform::Matrix& m, const AnimFrameInfo& frame, double px, double py, double w,
                     double h, Turn turn = Turn::Skew);
};

}  // namespace tarvine
