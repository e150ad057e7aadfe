#pragma once
// The hold-to-record panel of the editor screen: a round record button, the
// elapsed recording time above it and two lines of instructions below.
// Holding the button starts a voice-over recording (RecordAudio, by step)
// for the handed target from the handed step of the handed editor; lifting
// the finger asks the recorder to stop when the playing step ends, and the
// recorder's completion (finish) resets the panel.
//
// The look, the button and the data provider are HoldRecordPanel's. Looks:
//   idle      default colour, "摁住录音", 00:00, icon at half alpha
//   holding   recording colour, "录音中", "松开手指，停止录音", record image,
//             icon at full alpha shrinking from the bottom over each 4 s
//   finishing default colour, "当前步结束时停止录音", time and icon running
//   refused   default colour, "请'设置'麦克风选项"
// onRecordStart runs before a recording is asked for; onRecordEnd whenever
// the panel resets and when the recorder refuses; both may also be set by
// name with a script function (the store controller does). Main thread only.

#include <memory>

#include "app/editing/HoldRecordPanel.h"
#include "platform/core/Callable.h"

namespace kestrova::app {

class RecordPanel : public HoldRecordPanel {
  PLATFORM_OBJECT(RecordPanel)
 public:
  static constexpr const char* TEXT_PRESS = "摁住录音";
  static constexpr const char* TEXT_RECORDING = "录音中";
  static constexpr const char* TEXT_RELEASE = "松开手指，停止录音";
  static constexpr const char* TEXT_REFUSED = "请'设置'麦克风选项";
  static constexpr const char* TEXT_FINISHING = "当前步结束时停止录音";

  RecordPanel();
  ~RecordPanel() override;

  void advanceTime(platform::Event& event) override;

  void reset();
  void cancel();
  bool isVisible() const { return recording; }

  platform::Callable<void()> onRecordStart;
  platform::Callable<void()> onRecordEnd;

  // Read by tests.
  const std::shared_ptr<platform::TextField>& durationLine() const { return durationText; }
  const std::shared_ptr<platform::TextField>& instructionLine() const { return releaseText; }

 protected:
  void createContent() override;
  virtual void onTouch(platform::Event& event);
  virtual void videoEnding();
  virtual void finish();

 private:
  std::shared_ptr<platform::TextField> durationText;
  std::shared_ptr<platform::TextField> releaseText;
  bool recording = false;
};

}  // namespace kestrova::app
