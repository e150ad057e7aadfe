#pragma once
// The platform's orientation numbers, for the way the device is held and
// for the interface (the status bar's orientation): 1 portrait, 2 upside
// down, 3 landscape right (the home button on the right: the phone turned
// a quarter to the left), 4 landscape left; 0 unknown, 5 and 6 face up and
// face down (device only).

namespace platform::native {

enum class Orientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4,
                         FaceUp = 5, FaceDown = 6 };

inline bool isLandscape(Orientation o) { return o == Orientation::LandscapeRight || o == Orientation::LandscapeLeft; }

}  // namespace platform::native
