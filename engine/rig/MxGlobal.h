#pragma once
// The class-wide units of the film engine: pixels per script unit of x and
// y, depth per script unit of z, and the seconds of one key-frame ("full")
// frame and of one film frame. All five are NaN until initialization() has
// read them from the configuration record; they stay constant afterwards.
// A film cannot be built before that: requireUnits() throws
// std::logic_error naming the missing call, and every scene asks it when it
// is made, so no position or key-frame duration turns into NaN unnoticed.

namespace tarvine {

class MxGlobal {
 public:
  static double sceneWidth;
  static double sceneHeight;
  static double sceneDepth;
  static double fullFrameDelay;
  static double frameDelay;

  // Reads ConfigInfo::instance(): fullFrameDelay = 1 / fullFrameRate,
  // frameDelay = 1 / frameRate, sceneWidth = sceneHeight = imagePixel,
  // sceneDepth = 1 (in this order).
  static void initialization();

  // Whether initialization() has given every unit a finite value.
  static bool hasUnits();
  // Throws std::logic_error with a message naming the missing call unless hasUnits().
  static void requireUnits();
  // All five back to NaN, as before initialization(); for tests.
  static void reset();
};

}  // namespace tarvine
