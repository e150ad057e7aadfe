#pragma once
// The dubbing panel of the template editing screen: one round control that
// records a voice-over from the handed step to the film's end (RecordAudio,
// not by step). Its look, button and data provider are HoldRecordPanel's;
// the button canvas is kept invisible (alpha 0) as the touch target of
// radius 1.1 r + 3 under the images, centred at C = (w / 2, h / 2.3).
//
// States (DubPanel::State, the `recording` property):
//   Idle      record image, "我要配音"; a press starts recording -> Held
//   Held      light disc under a dark disc shrinking from the bottom over
//             each 4 s, recording image, "配音中"; a release within 1000 ms
//             of the press -> Latched, a later one stops the recording
//   Latched   as Held; the next release stops the recording
//   Recorded  delete image, no text; a release sends "touchEndedDub" and
//             drops the new voice (cancel) -> Idle
// A stop, or the film's end, leads to the recorder's completion (finish):
// "touchEndedDub", -> Recorded. A press refused by the recorder (busy, no
// voice-file tools, no microphone) or before any data changes nothing.
// cancel() and clear() return to Idle from any state; a recording they drop
// ends without "touchEndedDub". "touchBeganDub" and "touchEndedDub" bubble,
// without data. Times come from
// the run loop's clock. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "app/editing/HoldRecordPanel.h"

namespace kestrova::app {

class DubPanel : public HoldRecordPanel {
  PLATFORM_OBJECT(DubPanel)
 public:
  enum class State : int32_t { Idle = 0, Held = 1, Latched = 2, Recorded = 3 };

  static constexpr const char* TEXT_PRESS = "我要配音";
  static constexpr const char* TEXT_RECORDING = "配音中";
  static constexpr const char* EVENT_BEGAN = "touchBeganDub";
  static constexpr const char* EVENT_ENDED = "touchEndedDub";
  static constexpr uint32_t kLightDisc = 0x50B4E7;
  static constexpr uint32_t kDarkDisc = 0x37343C;
  static constexpr double kTapMs = 1000;
  static constexpr double kCentreDivisor = 2.3;

  DubPanel();
  ~DubPanel() override;

  void advanceTime(platform::Event& event) override;

  void reset();
  void cancel();
  void clear();
  void stopRecord();
  bool isRecording() const { return rIsRecording; }
  bool isVisible() const { return _recording != State::Idle; }
  State recording() const { return _recording; }
  void setRecording(State v) { _recording = v; }
  const std::string& recordDeleName() const { return _recordDeleName; }
  void setRecordDeleName(const std::string& v) { _recordDeleName = v; }

  // Read by tests.
  const std::shared_ptr<platform::Image>& deleteIcon() const { return deleImage; }
  const std::shared_ptr<platform::Canvas>& lightDisc() const { return clipEnd; }
  double clipHeight() const { return clipHeight_; }

 protected:
  void createContent() override;
  virtual void onTouchS(platform::Event& event);
  virtual void videoEnding();
  virtual void finish();

 private:
  void setClipHeight(double height);

  State _recording = State::Idle;
  bool rIsRecording = false;
  std::string _recordDeleName;
  std::shared_ptr<platform::Image> deleImage;
  std::shared_ptr<platform::Canvas> clipEnd;
  std::shared_ptr<platform::Canvas> clipRect;
  double nowTime = 0;
  double endTime = 0;
  double clipHeight_ = 0;
};

}  // namespace kestrova::app
