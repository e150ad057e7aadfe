#pragma once
// The pieces the modal overlays (the busy indicator, the progress overlay
// and the player's cover) build alike on the runtime's stage: the
// translucent white sheet
// (a 100 x 100 bitmap at 30 % white, stretched over the covered rectangle
// and freed with the overlay), the one line of dark text in "simhei" at 3 %
// of the owner's width, centred in a field of the owner's width, and the
// covered rectangle: a mask view's rectangle, less the height of a view left
// uncovered at its top (the rectangle then starts at that height). Also the
// GPU stage's origin on the runtime's stage (0, 0 without a scene graph) and
// taking a piece off the runtime's stage.

#include <memory>

#include "platform/runtime/Point.h"
#include "platform/runtime/Rectangle.h"
#include "platform/scene/classic/Bitmap.h"
#include "platform/scene/classic/TextField.h"
#include "platform/scene/classic/TextFormat.h"

namespace tarvine {

class ViewControl;

class OverlaySheet {
 public:
  static platform::classic::BitmapRef makeSheet();
  // Frees the sheet's bitmap and lets the sheet go.
  static void freeSheet(platform::classic::BitmapRef& sheet);
  // Sets the text field up for an owner of that width; the format used.
  static platform::classic::TextFormat setUpText(platform::classic::TextField& field, double ownerWidth);
  // `hasUnmask`: a view was given to stay uncovered (`unmask`: it, while it lives).
  static platform::Rectangle coveredRect(const ViewControl& mask, const ViewControl* unmask, bool hasUnmask);
  static platform::Point viewportOrigin();
  static void takeOff(const std::shared_ptr<platform::classic::DisplayObject>& piece);
};

}  // namespace tarvine
