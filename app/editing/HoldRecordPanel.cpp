/*
 * Collects what a layout sets on the panel and starts the content once the last missing piece
 * arrives. Size changes and the atlas setter both lead to createContentWhenReady, so their order
 * does not matter. The drawing helpers work on views that the subclass's createContent has to make
 * first.
 */
#include "app/editing/HoldRecordPanel.h"

#include "engine/editor/Editor.h"
#include "platform/scene/Canvas.h"
#include "platform/scene/Image.h"
#include "platform/scene/Sprite.h"
#include "platform/scene/TextField.h"
#include "platform/scene/Texture.h"
#include "platform/scene/TextureAtlas.h"

namespace kestrova::app {

using platform::Value;

const platform::ClassInfo& HoldRecordPanel::staticClassInfo() {
  using P = HoldRecordPanel;
  // Built on the first call and shared afterwards. Reading dataProvider through it gives an empty
  // value, not the array that was set.
  static const auto info =
      platform::ClassBuilder<P>("HoldRecordPanel", &tarvine::PanelControl::staticClassInfo())
          .prop("radius", &P::radius, &P::setRadius)
          .prop("defaultColor", &P::defaultColor, &P::setDefaultColor)
          .prop("recordingColor", &P::recordingColor, &P::setRecordingColor)
          .prop("recordName", &P::recordName, &P::setRecordName)
          .prop("recordingName", &P::recordingName, &P::setRecordingName)
          .custom(
              "textureAtlas",
              [](const P& p) { return p.textureAtlas() ? Value(p.textureAtlas()) : Value(nullptr); },
              [](P& p, const Value& v) { p.setTextureAtlas(v.as<platform::TextureAtlas>()); })
          .custom(
              "dataProvider", [](const P&) { return Value(); },
              [](P& p, const Value& v) { p.setDataProvider(v); })
          .build();
  return info;
}

HoldRecordPanel::HoldRecordPanel() = default;
HoldRecordPanel::~HoldRecordPanel() = default;

void HoldRecordPanel::updateSizeChanged() {
  PanelControl::updateSizeChanged();
  createContentWhenReady();
}

void HoldRecordPanel::createContentWhenReady() {
  // Written as !(x > 0) so that a NaN size counts as not ready too.
  if (created || !(width() > 0) || !(height() > 0) || !_textureAtlas) return;
  created = true;  // once, even if building it lays the panel out again
  createContent();
}

void HoldRecordPanel::setTextureAtlas(const std::shared_ptr<platform::TextureAtlas>& v) {
  _textureAtlas = v;
  createContentWhenReady();
}

// Needs recordingImage with its texture, as does clipRecordingIcon.
double HoldRecordPanel::iconHeight() const {
  return recordingImage->texture()->height();
}

void HoldRecordPanel::clipRecordingIcon(double height) {
  recordingSprite->setClipRect(platform::Rectangle(0, 0, recordingImage->texture()->width(), height));
}

// Discs are painted from large to small, each covering the middle of the one before: radius 40
// gives 47, 44 and 40. The radius starts as NaN, so it must be set before drawing.
void HoldRecordPanel::drawButton(uint32_t color) {
  buttonColor_ = color;
  const double r = _radius;
  recordBtn->clear();
  recordBtn->beginFill(color, 1);
  recordBtn->drawCircle(0, 0, 1.1 * r + RING_WIDTH);
  recordBtn->beginFill(backgroundColor(), 1);
  recordBtn->drawCircle(0, 0, 1.1 * r);
  recordBtn->beginFill(color, 1);
  recordBtn->drawCircle(0, 0, r);
  recordBtn->endFill();
}

void HoldRecordPanel::setDataProvider(const Value& value) {
  if (value.isNullish() || value.sameReference(_dataProvider)) return;
  // Stored before the length test, so hasData() is true even for an empty array.
  _dataProvider = value;
  if (value.length() == 0) return;
  const Value first = value.get("0");
  _target = first.get("target").toString();
  _step = first.get("step").toInt32();
  _player = first.get("player").as<tarvine::Editor>();
}

}  // namespace kestrova::app
