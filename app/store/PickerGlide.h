#pragma once
// The motion the pickers (actions, camera moves) share along the axis they
// scroll: a finger past a bound drags the content at a third, and after a
// release the content glides one frame at a time with the box's `speed`,
// slowing by friction 0.9 a frame, springing back (with the box's `spring`)
// once beyond a bound, and ending when it is slower than 0.1 inside the
// bounds or reaches the bound it sprang back to.

#include "app/store/Box.h"

namespace kestrova::app {

// `n` as the content follows the finger: unchanged inside [lo, hi], at a
// third of the way beyond.
double rubberBand(double n, double lo, double hi);

// Moves `position` one frame on, updating the box's speed and arrival flags;
// true when the glide has ended (`position` then is where it rests).
bool glideFrame(Box& box, double& position, double lo, double hi);

}  // namespace kestrova::app
