#pragma once
// The one film camera of the process: a position (x, y, z), a focal
// distance, the middle of the view, an optional followed sprite and timed
// moves. It draws nothing. An object at depth z stands camera z + z in
// front of it; with the configuration's focal f the camera starts (and
// resets) at focal 2f and z 4f, so objects at z 0 are drawn at scale 1.
//
// moveTo(dx, dy, dz, duration) takes script factors of the scene units,
// rounded to tenths of a pixel, and goes there at once or, with a duration,
// over that many seconds of frames. A move at once ends a timed move under
// way first (reported like one that arrived). A timed move is entered in
// the playing queue once however often it is restarted, and its end empties
// the queue and sends "animComplete" (data {obj: the camera, anim: the owner given to
// animate}) to the owner stored under the style "register_player", if any.
// finality and reset stop a move silently. Script methods: "focalTo", "follow",
// "moveTo", all of type "register.play".

#include <memory>

#include "engine/foundation/MxPoint.h"
#include "engine/rig/MxSprite.h"

namespace tarvine {

class MxCamera : public MxSprite {
  PLATFORM_OBJECT(MxCamera)
 public:
  // The camera, made on first use.
  static std::shared_ptr<MxCamera> instance();
  // Drops the camera so that the next instance() makes a new one; for tests.
  static void resetInstance();

  // Throws an error with an empty message when a camera exists already.
  explicit MxCamera(Key key);
  ~MxCamera() override;

  void reset() override;
  void destroy(bool flag = false) override;
  void update(double) override {}
  bool isPlaying() const override { return !playingQueue.empty(); }
  void registerInterfaceDefaults() override;
  void finality() override;
  void animate(const platform::Value& anim, double duration = 0) override;
  void calcFrame() override;
  void animateComplete(const std::shared_ptr<AnimFrameTween>& cursor) override;
  void moveTo(double dx, double dy, double dz, double duration = 0) override;

  const std::shared_ptr<MxSprite>& target() const { return _target; }
  virtual void follow(const std::shared_ptr<MxSprite>& sprite);
  virtual void resize(double w, double h);
  const MxPoint& center() const { return _center; }
  void setCenter(const MxPoint& value) { _center = value; }
  virtual void focalTo(double x, double duration = 0);
  double focal() const { return _focal; }
  double speed() const { return _speed; }
  void setSpeed(double value) { _speed = value; }

 private:
  // Focal, position, speed and target of a new camera.
  void initialPose();

  double _focal = 0;
  MxPoint _center;
  std::shared_ptr<MxSprite> _target;
  double _speed = 0;
};

using MxCameraRef = std::shared_ptr<MxCamera>;

}  // namespace tarvine
