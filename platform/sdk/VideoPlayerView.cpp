/*
 * Drives playback as a state machine on the run loop: prepareToPlay() posts load(), which opens
 * the file, shows the first picture and registers the frame handler; onFrame() then moves
 * position_ while the state is Playing. Loading, seeking, replaying and ticking all go through
 * showPictureAt(), which reads pictures forward from file_ into ahead_ and moves due ones to
 * shown_, which drawContent() paints. A jump must therefore seek the file and clear shown_, ahead_
 * and atEnd_ together. Sound is a separate mixer voice, started afresh from position_.
 */
#include "platform/sdk/VideoPlayerView.h"

#include <cairo.h>

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/runtime/AudioOutput.h"
#include "platform/runtime/PcmSource.h"
#include "platform/sdk/PlayerNotificationCenter.h"

namespace platform::sdk {

using platform::native::Rect;
using platform::native::Size;

namespace {
constexpr const char* kFileScheme = "file://";

std::string localPath(const std::string& url) {
  if (url.rfind(kFileScheme, 0) == 0) return url.substr(std::char_traits<char>::length(kFileScheme));
  return url;
}
}  // namespace

VideoPlayerView::VideoPlayerView(Rect frame, bool allowsFullScreen, bool startsFullScreen, std::string url,
                                 int videoType, std::string title)
    : View(frame),
      url_(std::move(url)),
      videoType_(videoType),
      title_(std::move(title)),
      allowsFullScreen_(allowsFullScreen),
      fullScreen_(startsFullScreen) {
  setBackgroundColor(platform::native::Color{0, 0, 0, 1});
  setClipsToBounds(true);
}

VideoPlayerView::~VideoPlayerView() {
  // The voice and the frame handler sit in process-wide objects, so they are taken out here rather
  // than outlive the view.
  stopSound();
  stopTicking();
}

void VideoPlayerView::setOverlay(const platform::native::ViewRef& overlay,
                                 const platform::native::ViewRef& gestureView) {
  // The old views leave first; lock() skips one already destroyed, since the player holds them
  // weakly. shutdown() passes two nulls to clear both.
  if (auto old = gestureView_.lock()) old->removeFromSuperview();
  if (auto old = overlay_.lock()) old->removeFromSuperview();
  gestureView_ = gestureView;
  overlay_ = overlay;
  if (gestureView) addSubview(gestureView);
  if (overlay) addSubview(overlay);
}

void VideoPlayerView::prepareToPlay() {
  if (state_ != State::Idle) return;
  state_ = State::Loading;
  platform::RunLoop::main().post(platform::callable_mp(this, &VideoPlayerView::load));
}

void VideoPlayerView::load() {
  // shutdown() may have run between the post and this turn; the state is then Stopped and the file
  // stays closed.
  if (state_ != State::Loading) return;
  file_ = VideoFile::open(localPath(url_));
  auto& center = PlayerNotificationCenter::defaultCenter();
  if (!file_) {
    state_ = State::Failed;
    center.post(PlayerNotificationCenter::kError, platform::Value::map({{"ErrorState", kErrorCannotDecode}}));
    return;
  }
  // State, picture and frame handler are set before the notices go out, so an observer that
  // answers by calling play() finds a loaded, paused player.
  state_ = State::Paused;
  position_ = 0;
  showPictureAt(0);
  frameHandler_ = platform::RunLoop::main().addFrameHandler(platform::callable_mp(this, &VideoPlayerView::onFrame));
  center.post(PlayerNotificationCenter::kLoadStateChanged, platform::Value::map({{"LoadState", kLoadStatePlayable}}));
  center.post(PlayerNotificationCenter::kPrepared,
              platform::Value::map({{"ShowTitle", title_},
                                    {"SendFormatArray", platform::Value::array({"normal"})},
                                    {"Format", "normal"}}));
}

void VideoPlayerView::shutdown() {
  stopSound();
  stopTicking();
  state_ = State::Stopped;
  file_.reset();
  shown_.reset();
  ahead_.reset();
  setOverlay(nullptr, nullptr);
  noteChange();
}

void VideoPlayerView::stopTicking() {
  if (frameHandler_ != 0) platform::RunLoop::main().removeFrameHandler(frameHandler_);
  frameHandler_ = 0;
}

double VideoPlayerView::duration() const { return file_ ? file_->duration() : 0; }

double VideoPlayerView::playableDuration() const { return file_ ? file_->duration() : 0; }

int VideoPlayerView::bufferingProgress() const { return file_ ? 100 : 0; }

void VideoPlayerView::play() {
  // Replay from the end: the file is rewound and the kept pictures are dropped, as showPictureAt()
  // can only go forward.
  if (state_ == State::Ended) {
    position_ = 0;
    file_->seek(0);
    shown_.reset();
    ahead_.reset();
    atEnd_ = false;
    showPictureAt(0);
  } else if (state_ != State::Paused) {
    return;
  }
  state_ = State::Playing;
  startSound();
}

void VideoPlayerView::pause() {
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  stopSound();
}

void VideoPlayerView::seekTo(double seconds) {
  if (!file_ || state_ == State::Stopped || state_ == State::Failed) return;
  double target = std::clamp(seconds, 0.0, duration());
  bool wasPlaying = state_ == State::Playing;
  stopSound();
  file_->seek(target);
  shown_.reset();
  ahead_.reset();
  atEnd_ = false;
  position_ = target;
  showPictureAt(target);
  // After a seek away from the end it takes play() to go on; a playing or paused state is kept.
  if (state_ == State::Ended) state_ = State::Paused;
  if (wasPlaying) startSound();
  platform::RunLoop::main().post(platform::callable_mp(this, &VideoPlayerView::reportSeekDone));
}

void VideoPlayerView::reportSeekDone() {
  PlayerNotificationCenter::defaultCenter().post(PlayerNotificationCenter::kSeekStateChanged,
                                                 platform::Value::map({{"SeekState", kSeekStateDone}}));
}

void VideoPlayerView::onFrame(double passedMs) {
  if (state_ != State::Playing) return;
  position_ = std::min(position_ + passedMs / 1000.0, duration());
  showPictureAt(position_);
  if (position_ >= duration()) {
    // The state changes before the notice is sent, and the check at the top then stops later ticks
    // from reporting the end again.
    state_ = State::Ended;
    stopSound();
    PlayerNotificationCenter::defaultCenter().post(PlayerNotificationCenter::kFinished);
  }
}

void VideoPlayerView::showPictureAt(double seconds) {
  // Half a microsecond of slack: a picture stamped at t is due at t.
  const double due = seconds + 5e-7;
  bool changed = false;
  // With pictures at 0, 0.04, 0.08 and 0.12, a call for 0.1 leaves 0.08 in shown_ and keeps 0.12
  // in ahead_ for a later call. A late tick passes over the pictures between in one go, with one
  // noteChange().
  while (!atEnd_) {
    if (!ahead_) {
      VideoPicture next;
      if (!file_->nextPicture(next)) {
        atEnd_ = true;
        break;
      }
      ahead_ = std::move(next);
    }
    if (shown_ && ahead_->time > due) break;
    // The first picture after a seek or load stands until a later one is due.
    shown_ = std::move(ahead_);
    ahead_.reset();
    changed = true;
  }
  if (changed) noteChange();
}

void VideoPlayerView::startSound() {
  auto& output = platform::AudioOutput::main();
  if (!file_ || !output.takesVoices() || file_->sound()->empty()) return;
  size_t start = static_cast<size_t>(position_ * platform::AudioMixer::kRate);
  voice_ = output.mixer()->add(std::make_unique<platform::PcmSource>(platform::AudioMixer::kChannels, file_->sound(), start),
                               0, platform::SoundTransform{});
}

void VideoPlayerView::stopSound() {
  if (voice_ != 0) platform::AudioOutput::main().mixer()->remove(voice_);
  voice_ = 0;
}

void VideoPlayerView::setScreenSize(int size) {
  screenSize_ = size;
  noteChange();
}

void VideoPlayerView::addFrameObserver(FrameObserver observer) { frameObservers_.push_back(std::move(observer)); }

void VideoPlayerView::removeFrameObserver(const FrameObserver& observer) {
  std::erase(frameObservers_, observer);
}

void VideoPlayerView::setFrame(const Rect& frame) {
  View::setFrame(frame);
  // Iterates over a copy, so an observer may add or remove observers while it is called.
  auto observers = frameObservers_;
  for (const auto& observer : observers) observer(frame);
}

Rect VideoPlayerView::pictureRect(Size size) const {
  double aspect = 0;
  if (screenSize_ == 1) {
    aspect = 16.0 / 9.0;
  } else if (screenSize_ == 2) {
    aspect = 4.0 / 3.0;
  } else if (shown_ && shown_->height > 0) {
    aspect = static_cast<double>(shown_->width) / shown_->height;
  }
  if (aspect <= 0 || size.width <= 0 || size.height <= 0) return {0, 0, size.width, size.height};
  // Fits the width first and falls back to the height if that is too tall: 4:3 in 320 by 180 would
  // need a height of 240, so it becomes 240 by 180, drawn at x = 40.
  double w = size.width, h = size.width / aspect;
  if (h > size.height) {
    h = size.height;
    w = h * aspect;
  }
  return {(size.width - w) / 2, (size.height - h) / 2, w, h};
}

void VideoPlayerView::drawContent(cairo_t* cr, Size size) const {
  if (!shown_ || shown_->pixels.empty()) return;
  // The surface borrows the pixels of shown_ without copying them, so it must be gone before
  // shown_ changes; it lives only for this call. RGB24 ignores the fourth byte of each pixel.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      const_cast<unsigned char*>(shown_->pixels.data()), CAIRO_FORMAT_RGB24, shown_->width, shown_->height,
      shown_->stride);
  Rect target = pictureRect(size);
  cairo_save(cr);
  cairo_rectangle(cr, target.x, target.y, target.width, target.height);
  cairo_clip(cr);
  cairo_translate(cr, target.x, target.y);
  cairo_scale(cr, target.width / shown_->width, target.height / shown_->height);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(surface);
}

}  // namespace platform::sdk
