// Editor: a drag or pinch that does not act on the selected character moves
// or zooms the camera; the gesture's end records the camera in the open step.

#include <cmath>

#include "engine/editor/Editor.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxScene.h"

namespace tarvine {

namespace {

// The on-screen scale of the shared matrix (1 for a degenerate axis).
double axisScale(double a, double b) {
  double s = std::sqrt(a * a + b * b);
  return s > 0 && std::isfinite(s) ? s : 1;
}

constexpr double kZoomStep = 0.4;

}  // namespace

void Editor::onSceneBegan(const platform::TouchRef&) { onScenePinchBegan(); }

void Editor::onScenePinchBegan() {
  HELPER_MATRIX.identity();
  auto s = scene();
  if (!s) return;
  if (auto nearest = s->getClosestSpriteToCamera()) {
    getTransformationMatrixToRoot(nearest->display().get(), HELPER_MATRIX, false);
  }
}

void Editor::onSceneChanged(const platform::TouchRef& touch) {
  double sx = axisScale(HELPER_MATRIX.a, HELPER_MATRIX.b), sy = axisScale(HELPER_MATRIX.c, HELPER_MATRIX.d);
  _camera->setX(_camera->x() - (touch->globalX() - touch->previousGlobalX()) / sx);
  _camera->setY(_camera->y() - (touch->globalY() - touch->previousGlobalY()) / sy);
}

void Editor::onScenePinchChanged(double ratio, const platform::Point& offset) {
  double sx = axisScale(HELPER_MATRIX.a, HELPER_MATRIX.b), sy = axisScale(HELPER_MATRIX.c, HELPER_MATRIX.d);
  _camera->setX(_camera->x() - offset.x / sx);
  _camera->setY(_camera->y() - offset.y / sy);
  if (ratio > 1.002) {
    _camera->setZ(_camera->z() - kZoomStep);
  } else if (ratio < 0.998) {
    _camera->setZ(_camera->z() + kZoomStep);
  }
}

void Editor::onSceneEnded(const platform::TouchRef&) { onScenePinchEnded(); }

void Editor::onScenePinchEnded() {
  HELPER_MATRIX.identity();
  onCameraMoved();
}

}  // namespace tarvine
