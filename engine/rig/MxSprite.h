#pragma once
// The scene object that is drawn. A sprite is bound to one display object of
// the scene graph (by default an empty container) and writes its transform
// into it at every draw: the identity, then the base pose, the uniform scale
// about a point, the mirror and the current key frame's matrix (each skipped
// when it is the identity), then a translation to (x, y) plus the offsets
// other objects push onto it. The display object's own x, y, pivot, scale
// and rotation are never written. Visibility and alpha follow the sprite.
//
// Logical parent and child list: a sprite knows its parent weakly (a parent
// that would make a cycle is refused with std::invalid_argument), and the
// child operations mirror themselves onto the display list; they need a
// container display object and throw NullReferenceError otherwise. A child
// without a script context takes its parent's when it is added.
//
// Key frames: the base pose (animateBase) every frame is laid on, posing at
// once or over a time (animate), the sprite's own cursor stepped in
// preUpdate (updateAnimation) and the application of the current frame to
// matrix, pivot, position (applied once, then marked not set), pushed
// offset, alpha and visibility (calcFrame), skipped when nothing it reads
// changed since the frame applied last. A pose given with a time, or a list
// of frames, plays on the sprite's one cursor, which stands in the playing
// queue until it finishes.
//
// Events: every event of a sprite is dispatched on its display object.
// Handlers are functions or script text; script text T runs as T(arg0) in
// the sprite's context with arg0 the event; a failing handler is logged and
// the dispatch goes on. Gesture recognizers are installed on the display
// object for the gesture events somebody listens to, and the gesture
// callbacks dispatch "tap", "hold", "hover" (data: the sprite) and
// "pan.began", "pan.changed", "pan.ended" (data: the gesture event) while
// the sprite is enabled.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Logger.h"
#include "engine/gesture/Gesture.h"
#include "engine/model/AnimFrameInfo.h"
#include "engine/rig/AnimFrameTween.h"
#include "engine/rig/Degrees.h"
#include "engine/rig/MxObject.h"
#include "engine/rig/WeakKeyTable.h"
#include "platform/core/EventDispatcher.h"
#include "platform/runtime/Matrix.h"
#include "platform/runtime/Point.h"
#include "platform/runtime/Rectangle.h"
#include "platform/scene/DisplayObject.h"

namespace platform {
class DisplayObjectContainer;
}

namespace vornGesture {
class VornGestureEvent;
}

namespace tarvine {

class MxSprite : public MxObject {
  PLATFORM_OBJECT(MxSprite)
 public:
  static constexpr double DEGREE = Degrees::kRadiansPerDegree;
  static constexpr const char* CYCLE_ERROR =
      "An object cannot be added as a child to itself or one of its children (or children's children, etc.)";

  // display: what the sprite draws; null gives a new empty container.
  explicit MxSprite(Key key, platform::DisplayObjectRef display = nullptr);
  ~MxSprite() override;

  MxSprite* asSprite() override { return this; }
  std::shared_ptr<MxSprite> self() { return std::static_pointer_cast<MxSprite>(shared_from_this()); }

  // Phases.
  void reset() override;
  void destroy(bool flag = false) override;
  void preUpdate(double passedTime) override;
  void draw(double passedTime) override;
  void finality() override {}

  // Key frames.
  void animate(const platform::Value& frame, double time = 0) override;
  void updateAnimation(double passedTime) override;
  void calcFrame() override;
  virtual void animateBase(const platform::Value& frame);
  virtual void animateComplete(const std::shared_ptr<AnimFrameTween>& cursor);
  virtual void calcBaseFrame();

  // Properties.
  void setVisible(bool value) override;
  void setAlias(const Text& value) override;
  void setX(double value) override;
  void setY(double value) override;
  void setZ(double value) override;
  void setWidth(double value) override;
  void setHeight(double value) override;
  virtual bool reverse() const { return _reverse; }
  virtual bool hasVisibleArea() const;
  virtual double scale() const { return _scale; }
  virtual void setScale(double value);
  virtual bool enabled() const { return _enabled; }
  virtual void setEnabled(bool value);
  virtual double alpha() const { return _alpha; }
  virtual void setAlpha(double value);

  // Life cycle hooks.
  virtual void initEvent() {}
  virtual void destoryEvent() {}
  virtual void onAddedToStage(platform::Event& event);
  virtual void initialize() {}
  bool isInitialized() const { return _isInitialized; }
  virtual void updateSizeChanged() {}

  // Display binding.
  const platform::DisplayObjectRef& display() const { return _display; }
  virtual void setDisplay(const platform::DisplayObjectRef& value);
  virtual void addDisplay(platform::DisplayObjectContainer* container, int index);
  virtual void removeDisplay();

  // Logical parent and child list.
  std::shared_ptr<MxSprite> parent() const { return _parent.lock(); }
  virtual void setParent(const std::shared_ptr<MxSprite>& value);
  virtual std::shared_ptr<MxSprite> addChildAA(const std::shared_ptr<MxSprite>& child);
  virtual std::shared_ptr<MxSprite> removeChildAA(const std::shared_ptr<MxSprite>& child,
                                                  bool dispose = false);
  virtual std::shared_ptr<MxSprite> addChildAtAA(const std::shared_ptr<MxSprite>& child, int index);
  virtual int getChildIndex(const MxSprite* child) const;
  virtual void setChildIndex(MxSprite* child, int index);
  virtual void swapChildren(MxSprite* child1, MxSprite* child2);
  virtual void swapChildrenAt(int index1, int index2);
  // The stage position of the top-left corner of the display object's bounds.
  virtual platform::Point localToGlobal();

  // Moves and scaling. A move is given in stage units: before the units are
  // read (MxGlobal::hasUnits() false) it is refused with a logged error and
  // the position stays as it was.
  virtual void moveTo(double x, double y, double z, double time = 0);
  virtual void scaleTo(double scale, double x, double y);
  virtual void zoomIn(double n);
  virtual void zoomOut(double n);
  virtual void zIn(double n);
  virtual void zOut(double n);

  // Gesture callbacks.
  virtual void onHoverBegan(vornGesture::VornGestureEvent& e);
  virtual void onHoverEnded(vornGesture::VornGestureEvent&) {}
  virtual void onTapRecognized(vornGesture::VornGestureEvent& e);
  virtual void onTapPossible(vornGesture::VornGestureEvent&) {}
  virtual void onDoubleTapRecognized(vornGesture::VornGestureEvent&) {}
  virtual void onDoubleTapFailed(vornGesture::VornGestureEvent&) {}
  virtual void onPanBeganGesture(vornGesture::VornGestureEvent& e);
  virtual void onPanChangedGesture(vornGesture::VornGestureEvent& e);
  virtual void onPanEndedGesture(vornGesture::VornGestureEvent& e);
  virtual void onSwipeRecognized(vornGesture::VornGestureEvent&) {}
  virtual void onHoldRecognized(vornGesture::VornGestureEvent& e);
  virtual void onPinchRecognized(vornGesture::VornGestureEvent&) {}
  virtual void onRotationBegan(vornGesture::VornGestureEvent&) {}
  virtual void onRotationChanged(vornGesture::VornGestureEvent&) {}
  virtual void onRotationEnded(vornGesture::VornGestureEvent&) {}

  // Listeners: a function value, script text or a listener; other values do nothing.
  virtual void addEvent(const std::string& type, const platform::Value& handler);
  virtual void addEvent(const std::string& type, const platform::Listener& handler);
  // Every listener of the type (of every type when type is empty) leaves the display object.
  virtual void removeEvents(const std::string& type = {});
  virtual void removeEvent(const std::string& type, const platform::Value& handler);
  virtual void removeEvent(const std::string& type, const platform::Listener& handler);
  // Dispatches on the display object; null data becomes the sprite itself.
  virtual void dispatchEventWith(const std::string& type, bool bubbles = false,
                                 const platform::Value& data = platform::Value(nullptr));
  virtual bool hasEventListener(const std::string& type) const;

  // Gestures.
  virtual bool isInitGesture(const std::string& type) const;
  virtual void initGesture(const std::string& type);
  void setOnTap(const platform::Value& handler);
  void setOnHold(const platform::Value& handler);
  void setOnHover(const platform::Value& handler);
  void setOnPanChanged(const platform::Value& handler);
  void setOnInit(const platform::Value& handler);
  void setOnComplete(const platform::Value& handler);
  virtual void hover(vornGesture::GestureCallback began, vornGesture::GestureCallback ended);
  virtual void pan(vornGesture::GestureCallback changed, vornGesture::GestureCallback began,
                   vornGesture::GestureCallback ended);

  // Key-frame state and matrices (callers may edit the frames in place, then
  // call calcFrame or calcBaseFrame).
  const AnimFrameInfoRef& curAnimFrame() const { return _curAnimFrame; }
  const AnimFrameInfoRef& baseAnimFrame() const { return _baseAnimFrame; }
  const AnimFrameTweenRef& curAnim() const { return _curAnim; }
  platform::Matrix& calcMatrix() { return _calcMatrix; }
  void setCalcMatrix(const platform::Matrix& m) { _calcMatrix = m; }
  const platform::Point& originalPivot() const { return _originalPivot; }
  platform::Point& pivot() { return _pivot; }
  const platform::Point& pivot() const { return _pivot; }
  // The matrix written into the display object at the last draw.
  const platform::Matrix& matrix() const { return _matrix; }
  WeakKeyTable<MxPoint>& passiveOffsets() { return _passiveOffsets; }
  WeakKeyTable<platform::Matrix>& passiveMatrixs() { return _passiveMatrixs; }
  platform::Matrix& scaleMatrix() { return _scaleMatrix; }
  platform::Matrix& baseMatrix() { return _baseMatrix; }
  platform::Matrix& reverseMatrix() { return _reverseMatrix; }

  // The gesture event names whose recognizer is installed.
  std::vector<std::string> initEvents;
  // The key frame applied last.
  AnimFrameInfoRef frontFrameInfo;
  // The size changed since the last preUpdate.
  bool sizeChanged = true;
  platform::Point tmpPoint;
  platform::Rectangle tmpBounds;
  Logger logger = Logger::getLogger(this);

 protected:
  // False, with an error logged, while the stage units are unset: a move in
  // stage units would come out NaN.
  bool unitsForMove() const;
  void attach() override;

  // The display object as a container; throws NullReferenceError otherwise.
  platform::DisplayObjectContainer& container() const;
  // The pivot in pixels for a frame (before the four-decimal cut): the
  // frame's centre, or the original pivot, of the original size; mirrored
  // when the sprite is.
  void framePivot(const AnimFrameInfo& frame, double& px, double& py) const;
  // Scale, then rotation or skew, of a frame about (px, py), cut to four decimals.
  void frameMatrix(const AnimFrameInfo& frame, double px, double py, platform::Matrix& m) const;
  // Rebuilds _matrix from the four matrices, the position and the pushed offsets.
  void composeMatrix();
  // Writes _matrix into the display object, which is drawn with it from now on.
  void commitMatrix() { _display->overrideTransformationMatrix(_matrix); }
  // A gesture callback that calls a method of this sprite while it lives.
  vornGesture::GestureCallback gestureCallback(void (MxSprite::*method)(vornGesture::VornGestureEvent&));
  // Installs one recognizer preset in a manager of its own on the display object.
  void installGesture(const char* kind, std::shared_ptr<vornGesture::Gesture> gesture);
  void setHandler(const char* type, const platform::Value& handler, bool install, bool always);

  bool _enabled = false;
  double _alpha = 1;
  platform::DisplayObjectRef _display;
  platform::Matrix _matrix;
  std::weak_ptr<MxSprite> _parent;
  platform::Matrix _baseMatrix;
  platform::Matrix _scaleMatrix;
  platform::Matrix _calcMatrix;
  platform::Matrix _reverseMatrix;
  WeakKeyTable<MxPoint> _passiveOffsets;
  WeakKeyTable<platform::Matrix> _passiveMatrixs;
  platform::Point _pivot{0.5, 0.5};
  platform::Point _originalPivot{0.5, 0.5};
  double _scale = 1;
  bool _reverse = false;
  AnimFrameInfoRef _curAnimFrame;
  AnimFrameInfoRef _baseAnimFrame;
  AnimFrameTweenRef _curAnim;
  bool _isInitialized = false;
  // Script-text handlers: event type -> text -> listener.
  std::map<std::string, std::map<std::string, platform::Listener>> mEventListeners;
  // Function handlers, one listener per function.
  std::map<const platform::FunctionData*, std::pair<platform::Value, platform::Listener>> mFunctionListeners;
  // The completion of the sprite's own cursor (made once, by attach).
  AnimFrameTween::Completion animateCompleteCall_;

 private:
  platform::Listener scriptListener(const std::string& text);
};

using MxSpriteRef = std::shared_ptr<MxSprite>;

}  // namespace tarvine
