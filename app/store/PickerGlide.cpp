/*
 * Computes the scroll position during a drag and, frame by frame, after the release; speed and
 * arrival flags live in the box between frames.
 */
#include "app/store/PickerGlide.h"

#include <cmath>

namespace kestrova::app {

// With hi = 0, a finger at 30 puts the content at 10.
double rubberBand(double n, double lo, double hi) {
  if (n > hi) return hi + (n - hi) / 3;
  if (n < lo) return lo + (n - lo) / 3;
  return n;
}

bool glideFrame(Box& box, double& p, double lo, double hi) {
  bool stop = false;
  if (p > hi) {
    box.arriveTop = true;
    box.speed = box.speed * 0.6 + (hi - p) * box.spring;
  }
  if (p < lo) {
    box.arriveBottom = true;
    box.speed = box.speed * 0.6 + (lo - p) * box.spring;
  }
  box.speed *= 0.9;
  p += box.speed;
  if (std::fabs(box.speed) < 0.1 && lo < p && p < hi) {
    box.speed = 0;
    stop = true;
  }
  // The flag records an earlier overshoot; without it any position inside the bounds would snap to
  // hi.
  if (box.arriveTop && p <= hi) {
    stop = true;
    p = hi;
    box.arriveTop = box.arriveBottom = false;
  }
  if (box.arriveBottom && p >= lo) {
    stop = true;
    p = lo;
    box.arriveTop = box.arriveBottom = false;
  }
  return stop;
}

}  // namespace kestrova::app
