#pragma once
// The template controller's playback: the film's loading (the progress
// overlay "正在加载中......" with a self-advancing bar, the toast "加载失败!"
// on failure; on completion the bar and times reset, the playback buttons
// enabled, the film playing from its first step and the dub panel armed),
// play and pause (only one of the two buttons takes part in the layout),
// previous and next step, the editor's notifications (a cloned character
// gets the facing arrow, FacingArrow), the position bar
// (topPanel's width long; a film of more than one second that stops on its
// last step plays again from the start), dubbing (the bar drawn in
// 0x50B4E7 and the playback buttons off while the dub panel records, in
// 0xFF5252 after) and the panels' resets at each start ("disVisible") and
// at the screen's clear. Owned by the controller; works on its views.

namespace platform {
class Value;
}

namespace kestrova::app {

class TemplateAction;

class TemplatePlayback {
 public:
  static constexpr const char* TEXT_LOADING = "正在加载中......";
  static constexpr const char* TEXT_LOAD_FAILED = "加载失败!";
  static constexpr const char* TEXT_ADD_LINE = "点击添加台词";
  static constexpr const char* TEXT_CHANGE_LINE = "点击修改台词";
  static constexpr const char* TEXT_NO_TIME = "00:00";
  static constexpr unsigned kDubbingColor = 0x50B4E7;
  static constexpr unsigned kDubbedColor = 0xFF5252;
  static constexpr double kIdleNormalMs = 10000;
  static constexpr const char* kArrowLeft = "directioleft";
  static constexpr const char* kArrowRight = "directioright";

  explicit TemplatePlayback(TemplateAction& action) : a_(action) {}

  void loadBegin();
  void loadError();
  void loadComplete();
  void sourceBegin();
  void sourceComplete();
  void notify(const platform::Value& data);

  void playingEnabled(bool playing);
  void play();
  void pause();
  void playStarted();
  void playStopped();
  // One step back (-1) or on (+1).
  void step(int delta);
  void nextOrlastEnabled();

  void dubStarted();
  void dubEnded();
  void resetPanels();
  void clearPanels();

 private:
  void showTimes(bool withSlash);
  void showLoading();
  void enablePlayback(bool enabled);
  // The bar's used part in that colour, now and at its next relayout.
  void paintBar(unsigned color);

  TemplateAction& a_;
};

}  // namespace kestrova::app
