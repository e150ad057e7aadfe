/*
 * Stateless helpers for overlays drawn on the runtime's stage: the caller keeps whatever they
 * return and passes it back in when the overlay goes away.
 */
#include "engine/widgets/OverlaySheet.h"

#include "engine/layout/ViewControl.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Shape.h"

namespace tarvine {

platform::classic::BitmapRef OverlaySheet::makeSheet() {
  platform::classic::Shape sheet;
  sheet.graphics().beginFill(0xFFFFFF, 0.3);
  sheet.graphics().drawRect(0, 0, 100, 100);
  sheet.graphics().endFill();
  auto data = platform::BitmapData::create(100, 100, true, 0x00FFFFFF);
  data->draw(sheet);
  return std::make_shared<platform::classic::Bitmap>(data, false);
}

void OverlaySheet::freeSheet(platform::classic::BitmapRef& sheet) {
  if (!sheet) return;
  // The pixels are released while the sheet still leads to them, then detached. Since the
  // parameter is the caller's own reference, the final reset empties it there and a second call
  // returns at the first check.
  if (sheet->bitmapData()) sheet->bitmapData()->dispose();
  sheet->setBitmapData(nullptr);
  sheet.reset();
}

platform::classic::TextFormat OverlaySheet::setUpText(platform::classic::TextField& field, double ownerWidth) {
  const double fontSize = ownerWidth * 0.03;
  platform::classic::TextFormat format("simhei", fontSize, 0x2B2832, false);
  format.align = "center";
  field.setDefaultTextFormat(format);
  field.setWidth(ownerWidth);
  field.setHeight(fontSize + 4);
  return format;
}

// With a mask 600 high and an uncovered view 80 high, the result starts at 80 and is 520 high. If
// that view no longer exists, 0 is taken for its height.
platform::Rectangle OverlaySheet::coveredRect(const ViewControl& mask, const ViewControl* unmask, bool hasUnmask) {
  if (!hasUnmask) return {mask.x(), mask.y(), mask.width(), mask.height()};
  const double uncovered = unmask ? unmask->height() : 0;
  return {mask.x(), uncovered, mask.width(), mask.height() - uncovered};
}

platform::Point OverlaySheet::viewportOrigin() {
  if (auto* graph = platform::SceneGraph::current()) return {graph->viewPort().x, graph->viewPort().y};
  return {0, 0};
}

void OverlaySheet::takeOff(const std::shared_ptr<platform::classic::DisplayObject>& piece) {
  if (piece && piece->parent()) piece->parent()->removeChild(piece.get());
}

}  // namespace tarvine
