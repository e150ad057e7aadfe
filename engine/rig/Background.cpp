/*
 * Redirects the zoom and depth controls away from the bundle itself: zoom goes up to the parent,
 * depth to the shared camera.
 */
#include "engine/rig/Background.h"

#include "engine/foundation/EventType.h"
#include "engine/rig/MxCamera.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& Background::staticClassInfo() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<Background>("Background", &MxBundle::staticClassInfo())
          .custom(
              "sceneId", [](const Background& b) { return JsonField::toValue(b.sceneId()); },
              [](Background& b, const Value& v) { b.setSceneId(JsonField::text(v)); })
          .build();
  return info;
}

Background::Background(Key key, std::shared_ptr<AssetManager> assetManager)
    : MxBundle(key, std::move(assetManager)) {}

Background::~Background() = default;

// Without a parent the call has no effect.
void Background::zoomIn(double ratio) {
  if (auto holder = parent()) holder->zoomIn(ratio);
}

void Background::zoomOut(double ratio) {
  if (auto holder = parent()) holder->zoomOut(ratio);
}

void Background::zIn(double ratio) {
  auto camera = MxCamera::instance();
  // With z at 0, a focal of 100 and a ratio of 0.5, z becomes -50; the event goes out afterwards,
  // so listeners read the new z.
  camera->setZ(camera->z() - camera->focal() * ratio);
  dispatchEventWith(EventType::TYPE_ZOOM);
}

void Background::zOut(double ratio) {
  auto camera = MxCamera::instance();
  camera->setZ(camera->z() + camera->focal() * ratio);
  dispatchEventWith(EventType::TYPE_ZOOM);
}

}  // namespace tarvine
