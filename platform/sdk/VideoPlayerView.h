#pragma once
// The SDK's player view: plays one video file (an MP4 made by the
// application's exporter, or any file FFmpeg decodes) and draws its current
// picture, aspect-fitted on black, under the views it hosts (the
// application's control overlay and its gesture view, in control style 1).
//
// Time is the main run loop's clock: while playing, every frame tick moves
// the play position by the time passed, and the picture shown is the last
// one of the file whose time is at or before the position. Sound goes to
// the audio output's mixer as one voice from the play position (only when
// the output takes voices; the null output of tests times nothing).
//
// What the player reports goes through PlayerNotificationCenter:
//   prepared     {"ShowTitle", "SendFormatArray", "Format"} once loaded
//   load state   {"LoadState"}: 2 playable (a local file is loaded whole)
//   seek state   {"SeekState"}: 1 when a seek is done (on the next turn)
//   error        {"ErrorState"}: kErrorCannotDecode when the file does not decode
//   finished     {} when the position reaches the end
// Frame changes are told to the frame observers. shutdown() ends playing
// for good: the picture and the hosted views leave, the view stays empty.
// The reading and playing operations are virtual so a stand-in player can
// report other durations and states to the views that drive it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Callable.h"
#include "platform/native/View.h"
#include "platform/sdk/VideoFile.h"

namespace platform::sdk {

class VideoPlayerView : public platform::native::View {
 public:
  enum class State { Idle, Loading, Paused, Playing, Ended, Failed, Stopped };
  using FrameObserver = platform::Callable<void(const platform::native::Rect&)>;

  static constexpr int kLoadStatePlayable = 2;
  static constexpr int kLoadStateStalled = 4;
  static constexpr int kSeekStateDone = 1;
  static constexpr int kErrorCannotDecode = 1;

  VideoPlayerView(platform::native::Rect frame, bool allowsFullScreen, bool startsFullScreen, std::string url,
                  int videoType, std::string title);
  ~VideoPlayerView() override;

  void setUrl(std::string url) { url_ = std::move(url); }
  void setVideoType(int type) { videoType_ = type; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::string& url() const { return url_; }

  void setControlStyle(int style) { controlStyle_ = style; }
  int controlStyle() const { return controlStyle_; }
  // Lays the gesture view, then the overlay over the picture.
  void setOverlay(const platform::native::ViewRef& overlay, const platform::native::ViewRef& gestureView);

  // Opens the file on the next turn of the run loop and reports by notification.
  void prepareToPlay();
  void shutdown();
  State state() const { return state_; }

  virtual double duration() const;
  virtual double currentPlaybackTime() const { return position_; }
  virtual double playableDuration() const;
  virtual int bufferingProgress() const;
  virtual bool isPlaying() const { return state_ == State::Playing; }
  virtual void play();
  virtual void pause();
  virtual void seekTo(double seconds);

  bool isFullScreen() const { return fullScreen_; }
  void setFullScreen(bool fullScreen) { fullScreen_ = fullScreen; }
  bool allowsFullScreen() const { return allowsFullScreen_; }
  // 0 the file's own shape, 1 16:9, 2 4:3.
  void setScreenSize(int size);
  int screenSize() const { return screenSize_; }
  void changeDefinition(int row) { definition_ = row; }
  int definition() const { return definition_; }
  bool showsTags() const { return showsTags_; }
  void setShowsTags(bool shows) { showsTags_ = shows; }

  void addFrameObserver(FrameObserver observer);
  void removeFrameObserver(const FrameObserver& observer);
  void setFrame(const platform::native::Rect& frame) override;

  // The picture on screen (its time in the file), none before loading.
  const VideoPicture* currentPicture() const { return shown_ ? &*shown_ : nullptr; }
  // Where the picture is drawn, in the view's own coordinates.
  platform::native::Rect pictureRect(platform::native::Size size) const;
  void drawContent(cairo_t* cr, platform::native::Size size) const override;

 private:
  void load();
  void onFrame(double passedMs);
  void showPictureAt(double seconds);
  void reportSeekDone();
  void startSound();
  void stopSound();
  void stopTicking();

  std::string url_;
  int videoType_ = 0;
  std::string title_;
  bool allowsFullScreen_ = true;
  bool fullScreen_ = false;
  int controlStyle_ = 0;
  int screenSize_ = 0;
  int definition_ = 0;
  bool showsTags_ = false;
  State state_ = State::Idle;
  std::unique_ptr<VideoFile> file_;
  std::optional<VideoPicture> shown_;
  std::optional<VideoPicture> ahead_;  // the next picture, read but not yet due
  bool atEnd_ = false;
  double position_ = 0;
  uint64_t frameHandler_ = 0;
  uint64_t voice_ = 0;
  std::weak_ptr<platform::native::View> overlay_;
  std::weak_ptr<platform::native::View> gestureView_;
  std::vector<FrameObserver> frameObservers_;
};

}  // namespace platform::sdk
