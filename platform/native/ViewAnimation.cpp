/*
 * Moves a view's presentation between two states while its model already holds the end state.
 * animate() takes the start from the current presentation and the end from the target, then
 * start() sets the model, pins the presentation to the start and begins a repeating timer. Each
 * tick blends the two states. Time running out, cancel() and a lost view all end in finish(), and
 * a non-zero timer_ marks an animation that has not ended yet.
 */
#include "platform/native/ViewAnimation.h"

#include <cmath>

namespace platform::native {

namespace {
constexpr double kStepMs = 1000.0 / 60;

double eased(double t, AnimationCurve curve) {
  if (curve == AnimationCurve::Linear) return t;
  // Flat at both ends and steepest in the middle: t = 0.25 gives 0.15625, t = 0.5 gives 0.5.
  return t * t * (3 - 2 * t);
}
}  // namespace

std::shared_ptr<ViewAnimation> ViewAnimation::animate(const ViewRef& view, Seconds duration,
                                                      const AnimationTarget& target, Completion completion,
                                                      AnimationCurve curve) {
  auto a = std::make_shared<ViewAnimation>();
  a->view_ = view;
  a->durationMs_ = std::max(0.0, duration.count() * 1000);
  a->curve_ = curve;
  a->completion_ = std::move(completion);
  // Read before start() cancels running animations, so a view interrupted midway goes on from
  // where it is painted, not from its old target.
  a->fromFrame_ = view->presentationFrame();
  a->fromAlpha_ = view->presentationAlpha();
  Rect to = view->frame();
  if (target.frame) to = *target.frame;
  if (target.center) {
    // A centre keeps the size chosen so far and overrides the frame's origin: centre x 100 with
    // width 40 gives x 80.
    to.x = target.center->x - to.width / 2;
    to.y = target.center->y - to.height / 2;
  }
  a->toFrame_ = to;
  a->toAlpha_ = target.alpha ? std::clamp(*target.alpha, 0.0, 1.0) : view->alpha();
  a->start();
  return a;
}

ViewAnimation::~ViewAnimation() {
  if (timer_) platform::RunLoop::main().clearTimer(timer_);
}

void ViewAnimation::start() {
  auto view = view_.lock();
  // A newer animation replaces the running ones.
  view->cancelAnimations();
  view->setFrame(toFrame_);
  view->setAlpha(toAlpha_);
  view->setPresentation(fromFrame_, fromAlpha_);
  view->keepAnimation(std::static_pointer_cast<ViewAnimation>(shared_from_this()));
  auto& loop = platform::RunLoop::main();
  startMs_ = loop.now();
  timer_ = loop.setInterval(kStepMs, platform::callable_mp(this, &ViewAnimation::tick));
  // With no duration the completion runs here, before animate() returns.
  if (durationMs_ <= 0) tick();
}

void ViewAnimation::tick() {
  auto view = view_.lock();
  if (!view) return finish(false);
  const double t = durationMs_ <= 0 ? 1 : std::min(1.0, (platform::RunLoop::main().now() - startMs_) / durationMs_);
  if (t >= 1) return finish(true);
  const double e = eased(t, curve_);
  auto mix = [e](double a, double b) { return a + (b - a) * e; };
  view->setPresentation(Rect{mix(fromFrame_.x, toFrame_.x), mix(fromFrame_.y, toFrame_.y),
                             mix(fromFrame_.width, toFrame_.width), mix(fromFrame_.height, toFrame_.height)},
                        mix(fromAlpha_, toAlpha_));
}

void ViewAnimation::cancel() { finish(false); }

void ViewAnimation::finish(bool finished) {
  // Ending twice does nothing, so the completion runs at most once.
  if (!timer_) return;
  platform::RunLoop::main().clearTimer(timer_);
  timer_ = 0;
  auto self = shared_from_this();  // the view may hold the last reference
  auto done = completion_;
  completion_ = {};
  if (auto view = view_.lock()) {
    view->setPresentation(std::nullopt, std::nullopt);
    view->dropAnimation(this);
  }
  // Called last, when the timer is cleared and the view has let go of this animation.
  if (done) done(finished);
}

}  // namespace platform::native
