#pragma once
// An animation of one view's frame (or centre) and alpha on the main run
// loop: the view's model takes the target values at once, its painted
// presentation moves from where it was to them over the duration (ease in
// and out, the platform's default curve, or linear), stepped every 1/60 s
// of the loop's clock. At the end the completion runs with true; a newer
// animation of the same view, or cancel(), ends it early with false. The
// view keeps its running animations alive.

#include <chrono>
#include <memory>
#include <optional>

#include "platform/core/Callable.h"
#include "platform/core/Object.h"
#include "platform/core/RunLoop.h"
#include "platform/native/View.h"

namespace platform::native {

using Seconds = std::chrono::duration<double>;

struct AnimationTarget {
  std::optional<Rect> frame = std::nullopt;
  std::optional<Point> center = std::nullopt;
  std::optional<double> alpha = std::nullopt;
};

enum class AnimationCurve { EaseInOut, Linear };

class ViewAnimation : public platform::Object {
 public:
  using Completion = platform::Callable<void(bool finished)>;

  static std::shared_ptr<ViewAnimation> animate(const ViewRef& view, Seconds duration, const AnimationTarget& target,
                                                Completion completion = {},
                                                AnimationCurve curve = AnimationCurve::EaseInOut);
  ~ViewAnimation() override;

  void cancel();
  bool isRunning() const { return timer_ != 0; }

 private:
  void start();
  void tick();
  void finish(bool finished);

  std::weak_ptr<View> view_;
  double durationMs_ = 0;
  double startMs_ = 0;
  Rect fromFrame_, toFrame_;
  double fromAlpha_ = 1, toAlpha_ = 1;
  AnimationCurve curve_ = AnimationCurve::EaseInOut;
  Completion completion_;
  platform::RunLoop::Id timer_ = 0;
};

}  // namespace platform::native
