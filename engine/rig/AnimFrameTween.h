#pragma once
// A key-frame cursor: walks through the key frames of one track, keeps the
// time spent inside the current segment (from the previous key frame, or the
// start pose, to the next one) and yields one interpolated key frame per
// step. Durations count full frames of MxGlobal::fullFrameDelay seconds.
//
// nextFrame(dt) advances by dt seconds and answers the pose, or null when
// there is nothing to apply (dt not above 0, or a segment of length 0):
// a segment that is used up (less than 0.0001 s left) fetches the next key
// frame first (wrapping to the first after the last, mirrored when reverse
// is set); time that does not fit into the segment is carried into the next
// step, so one step ends at most one segment; the step that ends the last
// key frame's segment sets finished, which stays set (the cursor keeps
// stepping and wrapping until its owner stops). A key frame of tween type
// "none" is yielded unchanged, otherwise the previous and the current key
// frame are interpolated at the eased time ratio (the easing is the
// transition the key frame names; an unknown name eases linearly).
//
// The answered frame is the cursor's own record, rewritten by the next step.
// Cursors are pooled: reset() leaves a reused one clean; stepping allocates
// nothing. The frames are shared with their owner, never copied.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/model/AnimFrameInfo.h"
#include "platform/core/Callable.h"
#include "platform/core/Object.h"
#include "platform/tween/Transitions.h"

namespace tarvine {

class AnimFrameTween : public platform::Object {
  PLATFORM_OBJECT(AnimFrameTween)
 public:
  using Frames = std::shared_ptr<const std::vector<AnimFrameInfoRef>>;
  using Completion = platform::Callable<void(const std::shared_ptr<AnimFrameTween>&)>;

  AnimFrameTween();
  ~AnimFrameTween() override;

  // Starts over on sframes from the pose curFrameInfo; returns the cursor.
  // Throws std::logic_error "sframes is not null!" for null or empty frames
  // (owner and frames keep the values just given).
  AnimFrameTween& reset(const platform::Value& owner, Frames sframes, const AnimFrameInfo& curFrameInfo,
                        uint32_t speed = 0, bool reverse = false, Completion callback = {},
                        bool looped = true);
  AnimFrameInfo* nextFrame(double passedTime);
  // Calls the completion with this cursor (which must be owned by a shared_ptr).
  void callback();
  // Takes over every field of other; throws NullReferenceError for null.
  AnimFrameTween& copyFrom(const AnimFrameTween* other);
  // Drops the frames and the completion.
  void destroy();

  bool finished() const { return _finished; }
  void setFinished(bool value) { _finished = value; }

  // A new key frame between two, outside any cursor: both of tween type
  // "motion" interpolate at the ratio eased by cur's transition; otherwise a
  // copy of pre.
  static AnimFrameInfoRef tweenFrame(const AnimFrameInfo& preFrameInfo, const AnimFrameInfo& curFrameInfo,
                                     double ratio);
  // The easing curve of a transition name (linear for unknown names).
  static platform::Transition transition(const std::string& name);

  platform::Value owner = platform::Value(nullptr);
  Frames frames;
  uint32_t speed = 0;
  bool last = false;
  uint32_t curFrame = 0;
  AnimFrameInfo currentKeyFrameInfo;
  AnimFrameInfo frameInfo;
  AnimFrameInfo previousKeyFrameInfo;
  double mTotalTime = 0;
  double mCurrentTime = 0;
  double unelapsed = 0;
  platform::Transition mTransitionFunc;
  uint32_t len = 0;
  bool reverse = false;
  bool looped = false;
  Completion complate;

 protected:
  // Fetches the next key frame and starts its segment (nextFrame calls it).
  const AnimFrameInfo& nextKeyFrame();

 private:
  bool _finished = true;
};

using AnimFrameTweenRef = std::shared_ptr<AnimFrameTween>;

}  // namespace tarvine
