/*
 * Steps through a shared list of key frames in time and blends the pose between the last two
 * fetched. reset must come first: it loads the frames and zeroes the clock, so the first nextFrame
 * finds its segment used up and pulls a key frame through nextKeyFrame, which sets the segment's
 * length and easing. The owner checks finished() and then calls callback(); nextFrame itself never
 * fires the completion.
 */
#include "engine/rig/AnimFrameTween.h"

#include <stdexcept>

#include "engine/model/NullReferenceError.h"
#include "engine/rig/MxGlobal.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& AnimFrameTween::staticClassInfo() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<AnimFrameTween>("AnimFrameTween", &platform::Object::staticClassInfo())
          .custom(
              "owner", [](const AnimFrameTween& t) { return t.owner; },
              [](AnimFrameTween& t, const Value& v) { t.owner = v; })
          .custom(
              "finished", [](const AnimFrameTween& t) { return Value(t.finished()); },
              [](AnimFrameTween& t, const Value& v) { t.setFinished(v.truthy()); })
          .field("speed", &AnimFrameTween::speed)
          .field("looped", &AnimFrameTween::looped)
          .field("reverse", &AnimFrameTween::reverse)
          .build();
  return info;
}

AnimFrameTween::AnimFrameTween() = default;
AnimFrameTween::~AnimFrameTween() = default;

// The lookup may answer an empty curve; the fallback keeps mTransitionFunc callable, since
// nextFrame invokes it without a test.
platform::Transition AnimFrameTween::transition(const std::string& name) {
  platform::Transition curve = platform::Transitions::get(name);
  return curve ? curve : platform::Transition(&platform::Transitions::linear);
}

AnimFrameTween& AnimFrameTween::reset(const Value& newOwner, Frames sframes,
                                      const AnimFrameInfo& curFrameInfo, uint32_t newSpeed, bool newReverse,
                                      Completion callback, bool newLooped) {
  owner = newOwner;
  frames = std::move(sframes);
  if (!frames || frames->empty()) throw std::logic_error("sframes is not null!");
  len = static_cast<uint32_t>(frames->size());
  speed = newSpeed;
  reverse = newReverse;
  looped = newLooped;
  complate = std::move(callback);
  _finished = false;
  last = false;
  curFrame = 0;
  // The start pose goes in as the current key frame; the first step moves it to
  // previousKeyFrameInfo and blends from there to frame 0.
  currentKeyFrameInfo.copyFrom(curFrameInfo);
  previousKeyFrameInfo.reset();
  frameInfo.reset();
  mTransitionFunc = transition(previousKeyFrameInfo.transition);
  mTotalTime = mCurrentTime = unelapsed = 0;
  return *this;
}

const AnimFrameInfo& AnimFrameTween::nextKeyFrame() {
  // curFrame is the index to fetch next. With len 3 it runs 0, 1, 2 and wraps from 3 to 0;
  // fetching index 2 sets last, which stays set after the wrap.
  if (curFrame >= len) curFrame = 0;
  if (curFrame == len - 1) last = true;
  const AnimFrameInfoRef& f = (*frames)[curFrame];
  if (!f) throw NullReferenceError("key frame");
  curFrame += 1;
  mCurrentTime = 0;
  mTotalTime = f->duration * MxGlobal::fullFrameDelay;
  mTransitionFunc = transition(f->transition);
  return *f;
}

AnimFrameInfo* AnimFrameTween::nextFrame(double passedTime) {
  double dt = passedTime;
  if (!(dt > 0)) return nullptr;
  if (mTotalTime - mCurrentTime < 0.0001) {
    previousKeyFrameInfo.copyFrom(currentKeyFrameInfo);
    const AnimFrameInfo& k = nextKeyFrame();
    currentKeyFrameInfo.copyFrom(k);
    // Mirrors the cursor's own copy, so the shared frames stay as they are.
    if (reverse) currentKeyFrameInfo.reverse();
  }
  double t0 = mCurrentTime;
  mCurrentTime = t0 + dt + unelapsed;
  unelapsed = 0;
  if (mCurrentTime > mTotalTime) {
    // For a segment of 0.1 s and steps of 0.06 s: the second step reaches 0.12, shows the pose at
    // 0.1 and carries 0.02; the third starts the next segment at 0.08.
    unelapsed = mCurrentTime - mTotalTime;
    mCurrentTime = mTotalTime;
  }
  // Without this snap, a remainder below the tolerance would let the next step fetch a new key
  // frame before the >= test below had noticed the end of the last segment.
  if (mTotalTime - mCurrentTime < 0.0001) mCurrentTime = mTotalTime;
  // Past this point mCurrentTime is above 0 and capped at mTotalTime, so the easing ratio has a
  // divisor above 0.
  if (mCurrentTime <= 0) return nullptr;
  if (t0 < mTotalTime && mCurrentTime >= mTotalTime && last) _finished = true;
  if (currentKeyFrameInfo.tweenType == AnimFrameInfo::TWEEN_TYPE_NONE) {
    frameInfo.copyFrom(currentKeyFrameInfo);
    frameInfo.duration = 1;
    return &frameInfo;
  }
  double eased = mTransitionFunc(mCurrentTime / mTotalTime);
  frameInfo.resetTween(previousKeyFrameInfo, currentKeyFrameInfo, eased);
  return &frameInfo;
}

void AnimFrameTween::callback() {
  if (!complate) return;
  Completion call = complate;  // the completion may reset this cursor
  call(std::static_pointer_cast<AnimFrameTween>(shared_from_this()));
}

AnimFrameTween& AnimFrameTween::copyFrom(const AnimFrameTween* other) {
  if (!other) throw NullReferenceError("cursor");
  owner = other->owner;
  frames = other->frames;
  len = other->len;
  speed = other->speed;
  reverse = other->reverse;
  complate = other->complate;
  looped = other->looped;
  _finished = other->_finished;
  last = other->last;
  curFrame = other->curFrame;
  currentKeyFrameInfo.copyFrom(other->currentKeyFrameInfo);
  frameInfo.copyFrom(other->frameInfo);
  previousKeyFrameInfo.copyFrom(other->previousKeyFrameInfo);
  mTransitionFunc = other->mTransitionFunc;
  mCurrentTime = other->mCurrentTime;
  mTotalTime = other->mTotalTime;
  unelapsed = other->unelapsed;
  return *this;
}

// The segment clock and len stay, so a destroyed cursor needs reset before its next step:
// nextKeyFrame dereferences frames.
void AnimFrameTween::destroy() {
  frames.reset();
  complate.reset();
}

AnimFrameInfoRef AnimFrameTween::tweenFrame(const AnimFrameInfo& preFrameInfo,
                                            const AnimFrameInfo& curFrameInfo, double ratio) {
  auto out = std::make_shared<AnimFrameInfo>();
  if (preFrameInfo.tweenType == AnimFrameInfo::TWEEN_TYPE_MOTION &&
      curFrameInfo.tweenType == AnimFrameInfo::TWEEN_TYPE_MOTION) {
    out->resetTween(preFrameInfo, curFrameInfo, transition(curFrameInfo.transition)(ratio));
  } else {
    out->copyFrom(preFrameInfo);
  }
  return out;
}

}  // namespace tarvine
