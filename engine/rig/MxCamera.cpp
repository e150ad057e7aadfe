/*
 * Keeps one camera in a static slot and moves it at once or through a tween cursor. A timed moveTo
 * copies the position into _curAnimFrame and calls animate, which restarts _curAnim and enters it
 * in playingQueue. calcFrame carries the current frame over to x, y and z, and animateComplete
 * takes the cursor out of the queue and tells the player. The queue decides whether an end is
 * reported: a cursor no longer in it finishes without an event.
 */
#include "engine/rig/MxCamera.h"

#include <algorithm>
#include <stdexcept>

#include "engine/foundation/EventType.h"
#include "engine/model/ConfigInfo.h"
#include "engine/rig/KeyFrameList.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/StagePosition.h"
#include "platform/core/ProcessWide.h"

namespace tarvine {

using platform::Value;
using platform::ValueList;

namespace {

// The camera and its reset hook are function-local statics, so both come into being on the first
// call. The hook empties the slot, and the next instance() builds a new camera.
std::shared_ptr<MxCamera>& slot() {
  static std::shared_ptr<MxCamera> camera;
  static const bool registered = platform::ProcessWide::registerReset("MxCamera", [] { camera.reset(); });
  (void)registered;
  return camera;
}
// Set while the camera is being made, so a second construction fails.
bool& constructing() {
  static bool flag = false;
  return flag;
}

// A missing or undefined script argument counts as 0, so "moveTo" with two arguments goes to z 0
// at once, with duration 0.
double arg(const ValueList& a, size_t i) {
  return a.size() > i && !a[i].isUndefined() ? a[i].toNumber() : 0;
}

}  // namespace

const platform::ClassInfo& MxCamera::staticClassInfo() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<MxCamera>("MxCamera", &MxSprite::staticClassInfo())
          .custom("focal", [](const MxCamera& c) { return Value(c.focal()); })
          .custom(
              "speed", [](const MxCamera& c) { return Value(c.speed()); },
              [](MxCamera& c, const Value& v) { c.setSpeed(v.toNumber()); })
          .custom("target", [](const MxCamera& c) { return c.target() ? Value(c.target()) : Value(nullptr); })
          .custom("center",
                  [](const MxCamera& c) {
                    // A new map is built on each read, so a script that writes to it leaves
                    // _center as it was.
                    return Value::map({{"x", c.center().x}, {"y", c.center().y}, {"z", c.center().z}});
                  })
          .build();
  return info;
}

// The flag is raised only around the creation and lowered on both ways out. If the constructor
// throws, the slot stays empty and a later call can try again.
std::shared_ptr<MxCamera> MxCamera::instance() {
  if (!slot()) {
    constructing() = true;
    try {
      slot() = MxBasic::create<MxCamera>();
    } catch (...) {
      constructing() = false;
      throw;
    }
    constructing() = false;
  }
  return slot();
}

void MxCamera::resetInstance() {
  slot().reset();
}

MxCamera::MxCamera(Key key) : MxSprite(key) {
  // Only instance() raises the flag, so a camera made by any other route throws too, even while
  // the slot is empty.
  if (slot() || !constructing()) throw std::runtime_error("");
  initialPose();
  _point.make(_x, _y, _z);
}

MxCamera::~MxCamera() = default;

// Writes the fields without the setters, which is why both callers refresh _point afterwards. With
// a configured focal of 500, _focal becomes 1000 and _z 2000; a bundle at z 0 then gets 1000 /
// (2000 - 1000) = 1 as its scale.
void MxCamera::initialPose() {
  _focal = ConfigInfo::instance()->focal * 2;
  _x = 0;
  _y = 0;
  _z = _focal * 2;
  _speed = 0;
  _target.reset();
}

void MxCamera::reset() {
  // The base reset comes first, so that the camera's own starting pose is what remains.
  MxSprite::reset();
  initialPose();
  _center.make(width() * 0.5, height() * 0.5, 0);
  _point.make(_x, _y, _z);
  _curAnimFrame->reset();
  playingQueue.clear();
  _curAnim->setFinished(true);  // a move under way stops with the reset
}

void MxCamera::destroy(bool) {
  _target.reset();
  MxSprite::destroy();
}

void MxCamera::registerInterfaceDefaults() {
  registerInterface("focalTo",
                    bindMethod(
                        [this](const ValueList& a) {
                          focalTo(arg(a, 0), arg(a, 1));
                          return Value();
                        },
                        "focalTo"),
                    REGISTER_PLAY);
  registerInterface("follow",
                    bindMethod(
                        [this](const ValueList& a) {
                          // Called without arguments, "follow" clears the target.
                          follow(a.empty() ? nullptr : a[0].as<MxSprite>());
                          return Value();
                        },
                        "follow"),
                    REGISTER_PLAY);
  registerInterface("moveTo",
                    bindMethod(
                        [this](const ValueList& a) {
                          moveTo(arg(a, 0), arg(a, 1), arg(a, 2), arg(a, 3));
                          return Value();
                        },
                        "moveTo"),
                    REGISTER_PLAY);
  MxSprite::registerInterfaceDefaults();
}

void MxCamera::follow(const std::shared_ptr<MxSprite>& sprite) {
  // The shared pointer keeps the followed sprite alive until another follow, a reset or destroy
  // lets it go.
  if (_target != sprite) _target = sprite;
}

void MxCamera::resize(double w, double h) {
  setWidth(w);
  setHeight(h);
  // The center is derived from the size and must be made again whenever that changes: 800 by 600
  // gives (400, 300, 0).
  _center.make(width() * 0.5, height() * 0.5, 0);
}

void MxCamera::focalTo(double x, double) {
  _focal = x;
}

void MxCamera::moveTo(double dx, double dy, double dz, double duration) {
  // Without usable units nothing changes, not even the stored speed, which holds the duration of
  // the last move rather than a rate.
  if (!unitsForMove()) return;
  _speed = duration;
  const MxPoint to = StagePosition(dx, dy, dz).pixels();
  const double tx = to.x, ty = to.y, tz = to.z;
  if (duration == 0) {
    // A timed move under way ends here, as if it had arrived: its cursor
    // would otherwise pull the camera back on the next frame, and a player
    // waiting for it would wait for ever.
    if (!_curAnim->finished()) {
      _curAnim->setFinished(true);
      animateComplete(_curAnim);
    }
    setX(tx);
    setY(ty);
    setZ(tz);
    return;
  }
  // The tween starts from _curAnimFrame, which may still hold older coordinates because a move at
  // once goes through the setters. Copying the real position first prevents a jump at the start.
  _curAnimFrame->x = x();
  _curAnimFrame->y = y();
  _curAnimFrame->z = z();
  animate(Value::map({{"x", tx}, {"y", ty}, {"z", tz}}), duration);
}

void MxCamera::animate(const Value& anim, double duration) {
  _curAnim->setFinished(true);
  AnimFrameInfoRef frame = KeyFrameList::frame(anim, *_curAnimFrame);
  if (duration > 0) {
    // One entry per running move: a move that replaces a running one reuses its entry.
    if (std::find(playingQueue.begin(), playingQueue.end(), _curAnim) == playingQueue.end())
      playingQueue.push_back(_curAnim);
    _curAnim->reset(anim, KeyFrameList::timed(frame, duration), *_curAnimFrame, 0, _reverse,
                    animateCompleteCall_, true);
  } else {
    frame->duration = 1;
    _curAnimFrame->copyFrom(*frame);
    dirty = true;
    calcFrame();
  }
}

// A field that is NOT_SET leaves its coordinate alone, so a frame with only x set keeps y and z.
// An unchanged value does not reach its setter.
void MxCamera::calcFrame() {
  if (!_curAnimFrame) return;
  const AnimFrameInfo& f = *_curAnimFrame;
  if (f.x != AnimFrameInfo::NOT_SET && f.x != x()) setX(f.x);
  if (f.y != AnimFrameInfo::NOT_SET && f.y != y()) setY(f.y);
  if (f.z != AnimFrameInfo::NOT_SET && f.z != z()) setZ(f.z);
  frontFrameInfo->copyFrom(f);
  dirty = false;
}

void MxCamera::animateComplete(const std::shared_ptr<AnimFrameTween>& cursor) {
  auto it = std::find(playingQueue.begin(), playingQueue.end(), cursor);
  if (it == playingQueue.end()) return;
  // Erased before the event goes out, so isPlaying() already answers false when a listener asks.
  playingQueue.erase(it);
  if (!playingQueue.empty()) return;
  Value player = getConstraintValue(REGISTER_PLAYER, Value(nullptr));
  if (auto dispatcher = player.as<platform::EventDispatcher>())
    dispatcher->dispatchEventWith(EventType::TYPE_ANIM_COMPLETE, false,
                                  Value::map({{"obj", Value(self())}, {"anim", cursor->owner}}));
}

// The camera stays where the move had brought it. With the queue emptied, a late animateComplete
// finds no entry and returns.
void MxCamera::finality() {
  _curAnim->setFinished(true);
  playingQueue.clear();
}

}  // namespace tarvine
