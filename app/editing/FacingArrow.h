#pragma once
// The arrow shown beside a character that was just cloned, pointing the way
// it faces: placed under the character, centred on its width, at full
// alpha, with the left texture when the facing degree is below 180 (else
// the right one), then moved one character width that way while it fades
// out over 1.5 s ("easeInOut"). A new arrow replaces the running one.
// Positions are in the editor's coordinates. Main thread only.

#include <memory>
#include <string>

namespace tarvine {
class Editor;
class ImageView;
class MxBundle;
}  // namespace tarvine

namespace kestrova::app {

class FacingArrow {
 public:
  static constexpr double kSeconds = 1.5;
  static constexpr double kDelayMs = 1;  // after the clone notification

  FacingArrow() = delete;

  static void show(const std::shared_ptr<tarvine::ImageView>& arrow, const tarvine::Editor& editor,
                   const tarvine::MxBundle& character, const std::string& leftTexture,
                   const std::string& rightTexture);
};

}  // namespace kestrova::app
