/*
 * Computes the arrow's start and end from the character's on-screen box, then leaves the motion to
 * the shared Juggler. A missing arrow or display changes nothing.
 */
#include "app/editing/FacingArrow.h"

#include "engine/editor/Editor.h"
#include "engine/rig/MxBundle.h"
#include "engine/widgets/ImageView.h"
#include "platform/tween/Juggler.h"

namespace kestrova::app {

void FacingArrow::show(const std::shared_ptr<tarvine::ImageView>& arrow, const tarvine::Editor& editor,
                       const tarvine::MxBundle& character, const std::string& leftTexture,
                       const std::string& rightTexture) {
  const auto& display = character.display();
  if (!arrow || !display) return;
  const double f = character.f();
  const double w = display->width(), h = display->height();
  const platform::Point origin(0, 0);
  const platform::Point g = display->localToGlobal(origin);
  const platform::Point p = editor.localToGlobal(origin);
  arrow->setExists(true);
  arrow->setAlpha(1);
  // A character 100 wide at 200 with an arrow of 40 starts it at 230; facing 90 then sends it to
  // 130, facing 180 to 330.
  const double x0 = (g.x - p.x) + (w - arrow->width()) * 0.5;
  arrow->setX(x0);
  arrow->setY(h + (g.y - p.y));
  const bool left = f < 180;
  arrow->setTextureName(left ? leftTexture : rightTexture);
  const double target = left ? x0 - w : x0 + w;
  // Old tweens go first, or they would keep driving the same x and alpha.
  platform::Juggler::main().removeTweens(arrow.get());
  platform::Juggler::main().tween(
      arrow, kSeconds, platform::Value::map({{"x", platform::Value(target)}, {"alpha", platform::Value(0)}}),
      "easeInOut");
}

}  // namespace kestrova::app
