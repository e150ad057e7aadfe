#pragma once
// The controller of the layout "player" (the player screen): drives the
// film with a play/pause bar and a step timeline.
//
// Views bound by alias: player (the film), root (the layout), backBtn,
// playBtn, pauseBtn, timeline, durationText, playerTitle, progressTimeLabel,
// progressStepLabel, topPanel, controlPanel; external is the owning
// PlayerScreen from the layout's context (held weakly: the screen owns the
// layout that owns this controller).
//
// Loading shows the engine's loading overlay ("正在加载中......"); a loaded
// film sets the timeline to its steps and plays from step 0; a film that
// cannot be loaded shows the native toast "加载失败!". While the film plays
// the pause button shows and, 1000 ms after each start, both bars hide; when
// it stops the play button and both bars show. A tap on the film (a film
// being there) flips both bars. Dragging the timeline stops the film at the
// step (labels "END" at the last step, else the step number, and the time)
// and releasing plays from that step. The device stays awake while the film
// plays and may sleep again 10 s after it stopped.

#include <memory>
#include <vector>

#include "engine/layout/Action.h"
#include "engine/layout/HGroup.h"
#include "engine/layout/UITemplate.h"
#include "engine/player/Player.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/TimelineBar.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/RunLoop.h"
#include "platform/scene/Touch.h"

namespace vornGesture {
class VornGestureEvent;
}

namespace kestrova::app {

class PlayerScreen;

class PlayerAction : public tarvine::Action {
  PLATFORM_OBJECT(PlayerAction)
 public:
  static constexpr const char* TEXT_LOADING = "正在加载中......";
  static constexpr const char* TEXT_LOAD_FAILED = "加载失败!";
  static constexpr const char* TEXT_END = "END";
  // The bars hide this long after the film starts playing.
  static constexpr double kPanelHideMs = 1000;
  // The device may sleep this long after the film stopped.
  static constexpr double kIdleNormalMs = 10000;

  PlayerAction();
  ~PlayerAction() override;

  void initialize(const std::shared_ptr<tarvine::IViewControl>& view) override;
  void onPlayerTouch(const platform::TouchRef& touch);
  void onPlayerBegan(vornGesture::VornGestureEvent& event);
  void onPlayerChanged(vornGesture::VornGestureEvent& event);
  void onPlayerEnded(vornGesture::VornGestureEvent& event);
  void onTimelineProgress(platform::Event& event);
  void onTimelineProgressBegin(platform::Event& event);
  void onTimelineProgressEnd(platform::Event& event);
  void onPlayerLoadBegin(platform::Event& event);
  void onPlayerLoadError(platform::Event& event);
  void onPlayerLoadComplete(platform::Event& event);
  void onPlayerNotify(platform::Event& event);
  void onBackBtnTap(platform::Event& event);
  void onPlayBtnTap(platform::Event& event);
  void onPauseBtnTap(platform::Event& event);
  void idleNormal(const platform::ValueList& args);
  void onPlayStopComplete(const platform::ValueList& args);
  void onPlayStartComplete(const platform::ValueList& args);
  void playingEnabled(bool enabled);
  void goStep(int n);
  // A 1000 ms hide of the bars is still to come (each start of play sets
  // one; none is cancelled, so bars shown by a stop or a tap before it
  // comes go down with it).
  bool panelsHidePending() const;

  std::shared_ptr<tarvine::Player> player;
  std::shared_ptr<tarvine::UITemplate> root;
  std::shared_ptr<tarvine::Button> backBtn;
  std::shared_ptr<tarvine::Button> playBtn;
  std::shared_ptr<tarvine::TimelineBar> timeline;
  std::shared_ptr<tarvine::Label> durationText;
  std::shared_ptr<tarvine::Label> progressTimeLabel;
  std::shared_ptr<tarvine::Label> progressStepLabel;
  std::shared_ptr<tarvine::HGroup> controlPanel;
  std::shared_ptr<tarvine::Button> pauseBtn;
  std::shared_ptr<tarvine::HGroup> topPanel;
  std::shared_ptr<tarvine::Label> playerTitle;

  std::shared_ptr<PlayerScreen> external() const { return external_.lock(); }
  void setExternal(const platform::Value& screen);

 private:
  void onPlayerTap(vornGesture::VornGestureEvent& event);
  void hidePanels();
  void showPanels(bool shown);
  void showTime();

  std::weak_ptr<PlayerScreen> external_;
  std::vector<platform::RunLoop::Id> hideTimers_;
};

}  // namespace kestrova::app
