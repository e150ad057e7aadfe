/*
 * Ties a platform display object to the engine's own state: size, pivot, pose, animation, script
 * events and gestures. A frame from animate or updateAnimation is copied into _curAnimFrame, and
 * calcFrame turns it into a matrix, a pivot and a position. Later, draw joins that matrix with the
 * base, scale and mirror matrices and commits the result to the display. frontFrameInfo holds the
 * pose applied last, so an unchanged pose costs only a comparison. Event handlers are registered
 * on the display object, and recognised gestures are sent out as events on that same object. The
 * frame and tween objects are made in the constructor, but the listeners are bound later, in
 * attach.
 */
#include "engine/rig/MxSprite.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/foundation/ActionScriptEval.h"
#include "engine/foundation/BitmapUtil.h"
#include "engine/foundation/EventType.h"
#include "engine/foundation/MathUtil.h"
#include "engine/foundation/ScriptEvalError.h"
#include "engine/gesture/GestureManager.h"
#include "engine/gesture/GestureVars.h"
#include "engine/gesture/HoldGesture.h"
#include "engine/gesture/HoverGesture.h"
#include "engine/gesture/PanGesture.h"
#include "engine/gesture/TapGesture.h"
#include "engine/gesture/VornGestureEvent.h"
#include "engine/model/ConfigInfo.h"
#include "engine/model/NullReferenceError.h"
#include "engine/rig/KeyFrameList.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/PoseMatrix.h"
#include "platform/core/MethodBind.h"
#include "platform/runtime/Capabilities.h"
#include "platform/scene/Sprite.h"

namespace tarvine {

using platform::Matrix;
using platform::Value;

namespace {

// Marks a frame value that was left open; code that reads it keeps the sprite's present value
// instead.
constexpr double kNotSet = AnimFrameInfo::NOT_SET;

// Whether every value the sprite's calcFrame reads equals the other frame's.
bool samePose(const AnimFrameInfo& f, const AnimFrameInfo& g) {
  // The comparison is exact, without a tolerance, so the smallest change counts as a new pose. A
  // field that calcFrame starts to read has to be added here too, or a change in that field alone
  // would be skipped.
  return f.x == g.x && f.y == g.y && f.z == g.z && f.chamferX == g.chamferX && f.chamferY == g.chamferY &&
         f.sx == g.sx && f.sy == g.sy && f.sxa == g.sxa && f.sya == g.sya && f.rotate == g.rotate &&
         f.centerx == g.centerx && f.centery == g.centery && f.ax == g.ax && f.ay == g.ay && f.bx == g.bx &&
         f.by == g.by && f.cx == g.cx && f.cy == g.cy && f.dx == g.dx && f.dy == g.dy && f.ox == g.ox &&
         f.oy == g.oy && f.oz == g.oz && f.alpha == g.alpha && f.visible == g.visible;
}

// An event as a script value: the event itself when it is shared, else a copy.
Value eventValue(platform::Event& e) {
  // An event not owned by a shared pointer cannot be handed to a script directly. The copy carries
  // type, bubbling and data, and what a handler does to the copy does not reach the original.
  if (auto shared = e.weak_from_this().lock()) return Value(shared);
  return Value(std::make_shared<platform::Event>(e.type(), e.bubbles(), e.data()));
}

platform::ClassInfo buildInfo() {
  using S = MxSprite;
  platform::ClassBuilder<S> b("MxSprite", &MxObject::staticClassInfo());
  b.custom(
      "enabled", [](const S& s) { return Value(s.enabled()); },
      [](S& s, const Value& v) { s.setEnabled(v.truthy()); });
  b.custom(
      "alpha", [](const S& s) { return Value(s.alpha()); },
      [](S& s, const Value& v) { s.setAlpha(v.toNumber()); });
  b.custom(
      "scale", [](const S& s) { return Value(s.scale()); },
      [](S& s, const Value& v) { s.setScale(v.toNumber()); });
  b.custom("reverse", [](const S& s) { return Value(s.reverse()); });
  b.custom(
      "display", [](const S& s) { return s.display() ? Value(s.display()) : Value(nullptr); },
      [](S& s, const Value& v) { s.setDisplay(v.as<platform::DisplayObject>()); });
  b.custom(
      "parent",
      [](const S& s) {
        auto p = s.parent();
        return p ? Value(p) : Value(nullptr);
      },
      [](S& s, const Value& v) { s.setParent(v.as<MxSprite>()); });
  // Scripts get a fresh map with copied numbers, so writing to it does not move the pivot.
  b.custom("pivot", [](const S& s) { return Value::map({{"x", s.pivot().x}, {"y", s.pivot().y}}); });
  // The handler properties have setters only. Assigning one may also install the gesture that
  // produces its event.
  b.custom("onTap", nullptr, [](S& s, const Value& v) { s.setOnTap(v); });
  b.custom("onHold", nullptr, [](S& s, const Value& v) { s.setOnHold(v); });
  b.custom("onHover", nullptr, [](S& s, const Value& v) { s.setOnHover(v); });
  b.custom("onPanChanged", nullptr, [](S& s, const Value& v) { s.setOnPanChanged(v); });
  b.custom("onInit", nullptr, [](S& s, const Value& v) { s.setOnInit(v); });
  b.custom("onComplete", nullptr, [](S& s, const Value& v) { s.setOnComplete(v); });
  // A script's handler is a function value (the overloads taking a Listener are the engine's).
  using ScriptHandlerCall = void (S::*)(const std::string&, const Value&);
  b.method("moveTo", platform::bindMethod(&S::moveTo, 0.0, 0.0, 0.0, 0.0));
  b.method("scaleTo", platform::bindMethod(&S::scaleTo, 0.0, 0.0, 0.0));
  b.method("animate", platform::bindMethod(&S::animate, Value(nullptr), 0.0));
  b.method("addEvent", platform::bindMethod(static_cast<ScriptHandlerCall>(&S::addEvent), std::string(), Value()));
  b.method("removeEvent",
           platform::bindMethod(static_cast<ScriptHandlerCall>(&S::removeEvent), std::string(), Value()));
  b.method("removeEvents", platform::bindMethod(&S::removeEvents, std::string()));
  b.method("dispatchEventWith", platform::bindMethod(&S::dispatchEventWith, std::string(), false, Value(nullptr)));
  b.method("hasEventListener", platform::bindMethod(&S::hasEventListener, std::string()));
  return b.build();
}

}  // namespace

const platform::ClassInfo& MxSprite::staticClassInfo() {
  static const platform::ClassInfo info = buildInfo();
  return info;
}

MxSprite::MxSprite(Key key, platform::DisplayObjectRef display) : MxObject(key) {
  // A sprite made without a display gets an empty container of its own, so children can be added
  // to it. This comes first because the next line reads the display's matrix.
  setDisplay(display ? display : std::make_shared<platform::Sprite>());
  _matrix = _display->transformationMatrix();
  // setZ, reset and calcFrame use these frames without building them, so they have to exist before
  // any of those runs.
  frontFrameInfo = std::make_shared<AnimFrameInfo>();
  _curAnimFrame = std::make_shared<AnimFrameInfo>();
  _baseAnimFrame = std::make_shared<AnimFrameInfo>();
  _curAnim = std::make_shared<AnimFrameTween>();
}

MxSprite::~MxSprite() = default;

void MxSprite::attach() {
  MxObject::attach();
  // animate hands this call to the tween; it takes a finished tween out of playingQueue.
  animateCompleteCall_ = platform::callable_mp(this, &MxSprite::animateComplete);
  _display->addEventListener(platform::scene_event::ADDED_TO_STAGE,
                             platform::callable_mp(this, &MxSprite::onAddedToStage));
}

// ---------------------------------------------------------------- display binding

void MxSprite::setDisplay(const platform::DisplayObjectRef& value) {
  if (value == _display) return;
  platform::DisplayObjectContainer* holder = nullptr;
  int index = -1;
  if (_display && _display->parent()) {
    holder = _display->parent();
    // The index has to be read before the old display is removed, since afterwards it has no place
    // in the holder. The new display then takes the same spot: replacing index 2 of 5 leaves four
    // children, and the insert goes back to index 2.
    index = holder->getChildIndex(_display.get());
    removeDisplay();
  }
  _display = value;
  addDisplay(holder, index);
}

void MxSprite::addDisplay(platform::DisplayObjectContainer* holder, int index) {
  // A null holder means the old display was on no stage, so the new one is not put anywhere
  // either.
  if (!holder || !_display) return;
  if (index < 0)
    holder->addChild(_display);
  else
    holder->addChildAt(_display, std::min(index, holder->numChildren()));
}

void MxSprite::removeDisplay() {
  if (_display && _display->parent()) _display->parent()->removeChild(_display.get(), false);
}

void MxSprite::onAddedToStage(platform::Event&) {
  // A display can be added to the stage many times, but initialize runs on the first occasion
  // only.
  if (_isInitialized) return;
  _isInitialized = true;
  initialize();
}

// ---------------------------------------------------------------- parent and children

platform::DisplayObjectContainer& MxSprite::container() const {
  // The cast gives null both for a missing display and for one that cannot hold children, so both
  // cases end in the same error.
  auto* c = dynamic_cast<platform::DisplayObjectContainer*>(_display.get());
  if (!c) throw NullReferenceError("display container");
  return *c;
}

void MxSprite::setParent(const std::shared_ptr<MxSprite>& value) {
  // The walk starts at the new parent itself, so making a sprite its own parent is refused as
  // well. It runs before the assignment, so a refused call leaves the old parent. A null value
  // skips the loop and detaches the sprite.
  for (MxSprite* p = value.get(); p; p = p->_parent.lock().get())
    if (p == this) throw std::invalid_argument(CYCLE_ERROR);
  _parent = value;
}

std::shared_ptr<MxSprite> MxSprite::addChildAA(const std::shared_ptr<MxSprite>& child) {
  return addChildAtAA(child, -1);
}

std::shared_ptr<MxSprite> MxSprite::addChildAtAA(const std::shared_ptr<MxSprite>& child, int index) {
  if (!child) throw NullReferenceError("child");
  // Fetched before the child is touched, so a sprite that cannot hold children throws with the
  // child unchanged.
  platform::DisplayObjectContainer& c = container();
  if (index == -1) index = c.numChildren();
  // The cycle check in setParent runs here, before the display tree changes.
  child->setParent(self());
  // A child that already has a script context keeps it; otherwise it takes this sprite's.
  if (!child->context().truthy()) child->setContext(context());
  // With 3 children an index of 7 becomes 3, the end, and a negative index other than -1 becomes
  // 0.
  c.addChildAt(child->display(), std::clamp(index, 0, c.numChildren()));
  return child;
}

std::shared_ptr<MxSprite> MxSprite::removeChildAA(const std::shared_ptr<MxSprite>& child, bool dispose) {
  if (!child) throw NullReferenceError("child");
  platform::DisplayObjectContainer& c = container();
  child->setParent(nullptr);
  c.removeChild(child->display().get(), dispose);
  return child;
}

int MxSprite::getChildIndex(const MxSprite* child) const {
  if (!child) return -1;
  return container().getChildIndex(child->display().get());
}

void MxSprite::setChildIndex(MxSprite* child, int index) {
  if (!child) return;
  platform::DisplayObjectContainer& c = container();
  // An index past the end moves the child to the top.
  c.setChildIndex(child->display().get(), std::min(index, c.numChildren() - 1));
}

void MxSprite::swapChildren(MxSprite* child1, MxSprite* child2) {
  if (!child1 || !child2) throw NullReferenceError("child");
  container().swapChildren(child1->display().get(), child2->display().get());
}

void MxSprite::swapChildrenAt(int index1, int index2) {
  container().swapChildrenAt(index1, index2);
}

platform::Point MxSprite::localToGlobal() {
  platform::DisplayObjectContainer* holder = _display->parent();
  if (!holder) throw NullReferenceError("display parent");
  // The result is the top left corner of the bounding box in stage coordinates, which for a turned
  // or scaled display is not the same point as its x and y. tmpPoint keeps the answer after the
  // call.
  tmpBounds = _display->getBounds(holder);
  tmpPoint = holder->localToGlobal(platform::Point(tmpBounds.x, tmpBounds.y));
  return tmpPoint;
}

// ---------------------------------------------------------------- properties

void MxSprite::setVisible(bool value) {
  if (_visible == value) return;
  // This is the wish of the caller; draw also asks for exists and active before it shows the
  // display.
  _visible = value;
  _display->setVisible(value);
}

void MxSprite::setAlias(const Text& value) {
  _alias = value;
}
void MxSprite::setX(double value) {
  _x = value;
}
void MxSprite::setY(double value) {
  _y = value;
}

void MxSprite::setZ(double value) {
  _z = value;
  // The current frame gets the depth too, so a pose worked out from that frame starts from the new
  // depth and not from an older one.
  _curAnimFrame->z = value;
}

void MxSprite::setWidth(double value) {
  // Written as a negation so that NaN is refused along with zero and negative sizes.
  if (!(value > 0) || value == _width) return;
  _width = value;
  // The flag waits until both sides are known: on a new sprite setWidth(100) does not raise it,
  // and the setHeight(50) that follows does.
  if (_height > 0) sizeChanged = true;
}

void MxSprite::setHeight(double value) {
  if (!(value > 0) || value == _height) return;
  _height = value;
  if (_width > 0) sizeChanged = true;
}

bool MxSprite::hasVisibleArea() const {
  // Goes by flags alone; neither size nor position is looked at, so a sprite of size zero can
  // still count.
  return visible() && exists() && active;
}

void MxSprite::setScale(double value) {
  if (value == _scale) return;
  _scale = value;
  // The pivot is a fraction of the size and is turned into pixels as the size stands at this call.
  // Moving it to the origin, scaling and moving it back keeps that point fixed: with width 200,
  // pivot 0.5 and scale 2, x 100 stays at 100 while 0 goes to -100 and 200 to 300.
  double px = _pivot.x * width(), py = _pivot.y * height();
  _scaleMatrix.identity();
  _scaleMatrix.translate(-px, -py);
  _scaleMatrix.scale(value, value);
  _scaleMatrix.translate(px, py);
}

void MxSprite::scaleTo(double value, double x, double y) {
  // The same scale about another point counts as no change and is ignored.
  if (value == _scale) return;
  _scale = value;
  _scaleMatrix.identity();
  // Here the fixed point is given in pixels instead of by the pivot: for scale 2 about x 50, a
  // point at 60 lands on 70.
  _scaleMatrix.translate(-x, -y);
  _scaleMatrix.scale(value, value);
  _scaleMatrix.translate(x, y);
}

void MxSprite::setEnabled(bool value) {
  _enabled = value;
  // Touch input is switched on the display, and the gesture handlers below check _enabled again
  // before they send an event.
  _display->setTouchable(value);
}

void MxSprite::setAlpha(double value) {
  // NaN differs from any number, so without its own test it would pass the second check and be
  // stored.
  if (std::isnan(value) || value == _alpha) return;
  _alpha = value;
  _display->setAlpha(value);
}

void MxSprite::zoomIn(double n) {
  // The step is relative to the present scale: from 2, zoomIn(0.1) gives 2.2, and zoomOut(0.1)
  // then gives 1.98, not 2.
  setScale(scale() + scale() * n);
}
void MxSprite::zoomOut(double n) {
  setScale(scale() - scale() * n);
}
void MxSprite::zIn(double n) {
  // Brings the sprite itself nearer by a share of the focal length; MxScene overrides this and
  // moves the camera.
  setZ(z() - ConfigInfo::instance()->focal * n);
}
void MxSprite::zOut(double n) {
  setZ(z() + ConfigInfo::instance()->focal * n);
}

bool MxSprite::unitsForMove() const {
  if (MxGlobal::hasUnits()) return true;
  logger.error(0, "a move in stage units before the units are read is refused; the position stays",
               JsonField::toValue(alias()));
  return false;
}

void MxSprite::moveTo(double x, double y, double z, double) {
  if (!unitsForMove()) return;
  // Factors become pixels: 0.5 on a scene 1920 wide gives 960. The products are stored without the
  // rounding that MxScene::place applies.
  setX(x * MxGlobal::sceneWidth);
  setY(y * MxGlobal::sceneHeight);
  setZ(z * MxGlobal::sceneDepth);
}

// ---------------------------------------------------------------- phases

void MxSprite::preUpdate(double passedTime) {
  MxObject::preUpdate(passedTime);
  // Changes to both sides within a frame lead to one update. The flag is cleared after that
  // update, so sizes set inside it do not cause another one in the next frame.
  if (sizeChanged) {
    logger.debug("preUpdate sizeChanged", JsonField::toValue(alias()), width(), height());
    updateSizeChanged();
    sizeChanged = false;
  }
}

void MxSprite::composeMatrix() {
  // Rebuilt from identity on each draw, so nothing adds up over frames.
  _matrix.identity();
  // The order matters: base pose first, then scale, mirror and current pose. Matrices that are
  // still identity would change nothing and are skipped.
  for (const Matrix* m : {&_baseMatrix, &_scaleMatrix, &_reverseMatrix, &_calcMatrix})
    if (!m->isIdentity()) _matrix.concat(*m);
  _point.make(x(), y(), _point.z);
  // Offsets are plain pixels added to the position after the matrices, so neither scale nor
  // rotation alters them: x 100 with offsets 5 and -2 ends at 103.
  _passiveOffsets.forEach([this](MxPoint& p) {
    _point.x += p.x;
    _point.y += p.y;
  });
  _matrix.translate(_point.x, _point.y);
}

void MxSprite::draw(double) {
  if (!hasVisibleArea()) {
    // Hides the display alone and leaves _visible as it was, so the sprite returns once the other
    // conditions hold again.
    _display->setVisible(false);
    return;
  }
  _display->setVisible(true);
  composeMatrix();
  commitMatrix();
}

void MxSprite::reset() {
  MxObject::reset();
  _visible = true;
  _alpha = 1;
  setScale(1);
  _calcMatrix.identity();
  _passiveOffsets.clear();
  // Both frames are cleared together, so the next calcFrame does not compare against the pose from
  // before the reset. The base pose is not touched here.
  _curAnimFrame->reset();
  frontFrameInfo->reset();
}

void MxSprite::destroy(bool flag) {
  // Script handlers and gestures go first, so they are gone before the base class tears the object
  // down. The picture is not taken out of its holder here; MxScene::destroy does that for its
  // members through removeDisplay.
  removeEvents();
  vornGesture::GestureManager::removeAll(_display.get());
  setParent(nullptr);
  _passiveOffsets.clear();
  MxObject::destroy(flag);
}

// ---------------------------------------------------------------- key frames

void MxSprite::framePivot(const AnimFrameInfo& f, double& px, double& py) const {
  // Gives the pivot in pixels of the original size, from the frame if it sets one and otherwise
  // from the sprite's original pivot. A mirrored sprite measures from the other side: width 200
  // with centerx 0.3 gives 60, or 140 when reversed.
  double ow = originalWidth(), oh = originalHeight();
  px = f.centerx != kNotSet ? f.centerx * ow : _originalPivot.x * ow;
  py = f.centery != kNotSet ? f.centery * oh : _originalPivot.y * oh;
  if (reverse()) px = ow - px;
}

void MxSprite::frameMatrix(const AnimFrameInfo& f, double px, double py, Matrix& m) const {
  // A pose without scale, skew or turn leaves the identity, which composeMatrix then skips.
  m.identity();
  if (f.sx == 1 && f.sy == 1 && f.sxa == 0 && f.sya == 0 && f.rotate == 0 && f.chamferX == 0 &&
      f.chamferY == 0)
    return;
  PoseMatrix::deform(m, f, PoseMatrix::cut(px), PoseMatrix::cut(py), originalWidth(), originalHeight(),
                     PoseMatrix::Turn::RotateOrSkew);
}

void MxSprite::calcBaseFrame() {
  const AnimFrameInfo& f = *_baseAnimFrame;
  // A pivot set by the base frame becomes the sprite's own; a side left open keeps its present
  // value.
  if (f.centerx != kNotSet) _pivot.x = f.centerx;
  if (f.centery != kNotSet) _pivot.y = f.centery;
  double px, py;
  framePivot(f, px, py);
  frameMatrix(f, px, py, _baseMatrix);
}

void MxSprite::animateBase(const Value& frame) {
  if (frame.isNullish()) return;
  if (auto key = frame.as<AnimFrameInfo>()) {
    _baseAnimFrame->copyFrom(*key);
  } else {
    // A loose description is laid over a copy of the present base frame, so the real one changes
    // only after the whole description has been read.
    AnimFrameInfo laid(*_baseAnimFrame);
    laid.copyAnim(frame);
    _baseAnimFrame->copyFrom(laid);
  }
  if (reverse()) _baseAnimFrame->reverse();
  calcBaseFrame();
}

void MxSprite::calcFrame() {
  if (!_curAnimFrame) return;
  AnimFrameInfo& f = *_curAnimFrame;
  if (f.rotate != 0) {
    // A plain rotation is rewritten as two equal skews before the comparison: rotate 30 becomes
    // chamferX 30 and chamferY 30. frontFrameInfo therefore stores poses in that same form.
    f.chamferX = f.chamferY = f.rotate;
    f.rotate = 0;
  }
  if (logger.isDebugEnabled() && platform::Capabilities::isDebugger())
    logger.debug(JsonField::toValue(alias()), f.toString());
  if (!samePose(f, *frontFrameInfo)) {
    _calcMatrix.identity();
    // Removes this sprite's own offset only; offsets stored under other keys stay. It is put back
    // below if the new pose has one.
    _passiveOffsets.remove(this);
    double px, py;
    framePivot(f, px, py);
    // A side of length 0 keeps its pivot fraction (it would turn into NaN).
    if (width() > 0) _pivot.x = px / width();
    if (height() > 0) _pivot.y = py / height();
    frameMatrix(f, px, py, _calcMatrix);
    if (f.x != kNotSet) {
      setX(f.x);
      // A position is used once and then marked open. If a frame sets x to 40 and other code later
      // calls setX(90), the following frame without an x leaves it at 90.
      f.x = kNotSet;
    }
    if (f.y != kNotSet) {
      setY(f.y);
      f.y = kNotSet;
    }
    if (f.z != kNotSet) {
      setZ(f.z);
      // This has to follow setZ, which writes the depth back into the same frame.
      f.z = kNotSet;
    }
    if (f.ox != 0 || f.oy != 0) {
      double imagePixel = ConfigInfo::instance()->imagePixel;
      _passiveOffsets.put(this).make(imagePixel * f.ox, imagePixel * f.oy, 0);
    }
    // Compared with the last applied frame and not with the sprite, so an alpha set from outside
    // survives frames that keep their own alpha unchanged. Visibility works the same way.
    if (f.alpha != frontFrameInfo->alpha) setAlpha(f.alpha);
    if (f.visible != frontFrameInfo->visible) setVisible(f.visible);
  }
  // Copied after the positions were marked open, so a later frame that names a position again
  // differs from this one and is applied.
  frontFrameInfo->copyFrom(f);
  dirty = false;
}

void MxSprite::animate(const Value& frame, double time) {
  if (frame.isNullish()) return;
  if (frame.isArray()) {
    // The sprite has a single tween, so a new animation takes the place of the running one.
    _curAnim->reset(frame, KeyFrameList::list(frame, *_curAnimFrame), *_curAnimFrame, 0, reverse(),
                    animateCompleteCall_, true);
    // A restarted tween may still be queued. The check keeps it there once, which animateComplete
    // relies on, as it erases one entry.
    if (std::find(playingQueue.begin(), playingQueue.end(), _curAnim) == playingQueue.end())
      playingQueue.push_back(_curAnim);
    return;
  }
  AnimFrameInfoRef info = KeyFrameList::frame(frame, *_curAnimFrame);
  // A time of zero or less goes to the other branch, where the pose is applied at once and without
  // the queue.
  if (time > 0) {
    _curAnim->reset(frame, KeyFrameList::timed(info, time), *_curAnimFrame, 0, reverse(),
                    animateCompleteCall_, true);
    if (std::find(playingQueue.begin(), playingQueue.end(), _curAnim) == playingQueue.end())
      playingQueue.push_back(_curAnim);
  } else {
    info->duration = 1;
    _curAnimFrame->copyFrom(*info);
    dirty = true;
    calcFrame();
  }
}

void MxSprite::animateComplete(const std::shared_ptr<AnimFrameTween>& cursor) {
  auto it = std::find(playingQueue.begin(), playingQueue.end(), cursor);
  if (it != playingQueue.end()) playingQueue.erase(it);
}

void MxSprite::updateAnimation(double passedTime) {
  if (_curAnim->finished()) return;
  AnimFrameInfo* f = _curAnim->nextFrame(passedTime);
  // No frame from the tween means that the sprite keeps its present pose.
  if (!f) return;
  _curAnimFrame->copyFrom(*f);
  dirty = true;
  calcFrame();
  // Called after calcFrame, so the last pose is already on the sprite when the completion call
  // runs. The early return above keeps a finished tween from reporting again.
  if (_curAnim->finished()) _curAnim->callback();
}

// ---------------------------------------------------------------- events

platform::Listener MxSprite::scriptListener(const std::string& text) {
  return platform::callable_fn<void(platform::Event&)>(this, [this, text](platform::Event& e) {
    Value args = Value::map({{"arg0", eventValue(e)}});
    try {
      // The handler text is completed to a call, so "onPick" runs as "onPick(arg0)" with arg0
      // bound to the event. The context is read when the event arrives, not when the handler was
      // added.
      ActionScriptEval::eval(text + "(arg0)", context(), args);
    } catch (const ScriptEvalError& error) {
      // A script error is logged and goes no further, so it does not break the dispatch for the
      // code that sent the event.
      logger.error(error.errorID(), error.what());
    }
  });
}

void MxSprite::addEvent(const std::string& type, const Value& handler) {
  if (handler.isFunction()) {
    // One listener is kept per function and shared by all event types, so removeEvent can hand the
    // display the very same listener. The entry also holds the handler value, which keeps the
    // function in use while it serves as the key.
    auto& entry = mFunctionListeners[handler.functionData()];
    if (!entry.second) {
      entry = {handler, platform::makeListener([fn = handler](platform::Event& e) { fn.call({eventValue(e)}); })};
    }
    _display->addEventListener(type, entry.second);
  } else if (handler.isString()) {
    // Text handlers are kept per type and text; adding the same pair twice reuses the stored
    // listener.
    platform::Listener& listener = mEventListeners[type][handler.str()];
    if (!listener) listener = scriptListener(handler.str());
    _display->addEventListener(type, listener);
  }
}

void MxSprite::addEvent(const std::string& type, const platform::Listener& handler) {
  _display->addEventListener(type, handler);
}

void MxSprite::removeEvent(const std::string& type, const Value& handler) {
  if (handler.isFunction()) {
    auto it = mFunctionListeners.find(handler.functionData());
    // The entry stays in the table, because the same function may still listen to other types.
    if (it != mFunctionListeners.end()) _display->removeEventListener(type, it->second.second);
  } else if (handler.isString()) {
    auto byType = mEventListeners.find(type);
    if (byType == mEventListeners.end()) return;
    auto it = byType->second.find(handler.str());
    if (it == byType->second.end()) return;
    // The copy is needed because erasing the entry destroys the stored listener before the display
    // is told to drop it.
    platform::Listener listener = it->second;
    byType->second.erase(it);
    _display->removeEventListener(type, listener);
  }
}

void MxSprite::removeEvent(const std::string& type, const platform::Listener& handler) {
  _display->removeEventListener(type, handler);
}

void MxSprite::removeEvents(const std::string& type) {
  // An empty type stands for all types.
  if (type.empty())
    mEventListeners.clear();
  else
    mEventListeners.erase(type);
  _display->removeEventListeners(type);
}

void MxSprite::dispatchEventWith(const std::string& type, bool bubbles, const Value& data) {
  // Without data the event carries the sprite itself, so a handler can tell who sent it.
  _display->dispatchEventWith(type, bubbles, data.isNullish() ? Value(self()) : data);
}

bool MxSprite::hasEventListener(const std::string& type) const {
  return _display->hasEventListener(type);
}

// ---------------------------------------------------------------- gestures

vornGesture::GestureCallback MxSprite::gestureCallback(
    void (MxSprite::*method)(vornGesture::VornGestureEvent&)) {
  auto call = platform::callable_mp(this, method);
  return [call](vornGesture::VornGestureEvent& e) { call(e); };
}

void MxSprite::installGesture(const char* kind, std::shared_ptr<vornGesture::Gesture> gesture) {
  vornGesture::GestureVars vars;
  vars.prop(kind, Value(std::move(gesture)));
  vornGesture::GestureManager::add(_display, vars, false);
}

bool MxSprite::isInitGesture(const std::string& type) const {
  return std::find(initEvents.begin(), initEvents.end(), type) != initEvents.end();
}

void MxSprite::initGesture(const std::string& type) {
  using namespace vornGesture;
  if (type == EventType::TYPE_TAP) {
    // Touch has to be on, or the display receives no input and the recognised gesture would be
    // dropped by the _enabled check.
    setEnabled(true);
    installGesture("tap", std::make_shared<TapGesture>(gestureCallback(&MxSprite::onTapRecognized),
                                                       gestureCallback(&MxSprite::onTapPossible)));
    initEvents.push_back(type);
    // A tap brings a hover gesture along. Hover is not recorded in initEvents, neither here nor in
    // its own branch.
    installGesture("hover", std::make_shared<HoverGesture>(gestureCallback(&MxSprite::onHoverBegan),
                                                           gestureCallback(&MxSprite::onHoverEnded)));
  } else if (type == EventType::TYPE_HOLD) {
    setEnabled(true);
    installGesture("hold", std::make_shared<HoldGesture>(gestureCallback(&MxSprite::onHoldRecognized)));
    initEvents.push_back(type);
  } else if (type == EventType::TYPE_HOVER) {
    setEnabled(true);
    installGesture("hover", std::make_shared<HoverGesture>(gestureCallback(&MxSprite::onHoverBegan),
                                                           gestureCallback(&MxSprite::onHoverEnded)));
  } else if (type == EventType::TYPE_PAN_BEGAN || type == EventType::TYPE_PAN_CHANGED ||
             type == EventType::TYPE_PAN_ENDED) {
    setEnabled(true);
    // One pan gesture serves all three phases and sends an event for each, whichever pan type was
    // asked for. Only the requested type is recorded.
    installGesture("pan", std::make_shared<PanGesture>(gestureCallback(&MxSprite::onPanBeganGesture),
                                                       gestureCallback(&MxSprite::onPanChangedGesture),
                                                       gestureCallback(&MxSprite::onPanEndedGesture)));
    initEvents.push_back(type);
  }
}

void MxSprite::setHandler(const char* type, const Value& handler, bool install, bool always) {
  // The gesture is installed on the first handler of its type; further handlers are just added as
  // listeners, unless always is set.
  if (install && (always || !isInitGesture(type))) initGesture(type);
  addEvent(type, handler);
}

void MxSprite::setOnTap(const Value& handler) {
  setHandler(EventType::TYPE_TAP, handler, true, false);
}
void MxSprite::setOnHold(const Value& handler) {
  setHandler(EventType::TYPE_HOLD, handler, true, false);
}
void MxSprite::setOnHover(const Value& handler) {
  // Hover passes always because initGesture keeps no record of it to test against.
  setHandler(EventType::TYPE_HOVER, handler, true, true);
}
void MxSprite::setOnPanChanged(const Value& handler) {
  setHandler(EventType::TYPE_PAN_CHANGED, handler, true, false);
}
void MxSprite::setOnInit(const Value& handler) {
  setHandler(EventType::TYPE_TAP, handler, false, false);
}
void MxSprite::setOnComplete(const Value& handler) {
  setHandler(EventType::TYPE_COMPLETE, handler, false, false);
}

void MxSprite::pan(vornGesture::GestureCallback changed, vornGesture::GestureCallback began,
                   vornGesture::GestureCallback ended) {
  // The gesture takes began before changed, while this method takes changed first. These callbacks
  // are called directly and do not pass through the sprite's events.
  installGesture("pan", std::make_shared<vornGesture::PanGesture>(std::move(began), std::move(changed),
                                                                  std::move(ended)));
  setEnabled(true);
}

void MxSprite::hover(vornGesture::GestureCallback began, vornGesture::GestureCallback ended) {
  installGesture("hover", std::make_shared<vornGesture::HoverGesture>(std::move(began), std::move(ended)));
}

void MxSprite::onTapRecognized(vornGesture::VornGestureEvent&) {
  // Checked when the gesture arrives, so a sprite disabled after its gesture was installed sends
  // nothing.
  if (_enabled) dispatchEventWith(EventType::TYPE_TAP, false, Value(self()));
}

void MxSprite::onHoldRecognized(vornGesture::VornGestureEvent&) {
  if (_enabled) dispatchEventWith(EventType::TYPE_HOLD, false, Value(self()));
}

void MxSprite::onHoverBegan(vornGesture::VornGestureEvent&) {
  if (_enabled) dispatchEventWith(EventType::TYPE_HOVER, false, Value(self()));
}

namespace {
Value gestureValue(vornGesture::VornGestureEvent& e) {
  // As with eventValue, an event without a shared owner is copied, because a script may keep the
  // value longer than this call lasts.
  if (auto shared = std::dynamic_pointer_cast<vornGesture::VornGestureEvent>(e.weak_from_this().lock()))
    return Value(shared);
  return Value(std::make_shared<vornGesture::VornGestureEvent>(e));
}
}  // namespace

void MxSprite::onPanBeganGesture(vornGesture::VornGestureEvent& e) {
  // Pan events carry the gesture event as their data, whereas tap, hold and hover carry the
  // sprite.
  if (_enabled) dispatchEventWith(EventType::TYPE_PAN_BEGAN, false, gestureValue(e));
}

void MxSprite::onPanChangedGesture(vornGesture::VornGestureEvent& e) {
  if (_enabled) dispatchEventWith(EventType::TYPE_PAN_CHANGED, false, gestureValue(e));
}

void MxSprite::onPanEndedGesture(vornGesture::VornGestureEvent& e) {
  if (_enabled) dispatchEventWith(EventType::TYPE_PAN_ENDED, false, gestureValue(e));
}

}  // namespace tarvine
