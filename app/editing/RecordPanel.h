#pragma once
// The hold-to-record panel of the editor screen: a round record button, the
// elapsed recording time above it and two lines of instructions below.
// Holding the button starts a voice-over recording (RecordAudio, by step)
// for the handed target from the handed step of the handed editor; lifting
// the finger asks the recorder to stop when the playing step ends, and the
// recorder's completion (finish) resets the panel.
//
// The content is built once, on the first layout with a size, and sized
// from the panel's own height: the button's radius r is a fifth of it; a
// 3-pixel ring of the button colour, a gap of 0.1 r in the panel's
// background colour and a disc of radius r. Looks:
//   idle      default colour, "摁住录音", 00:00, icon at half alpha
//   holding   recording colour, "录音中", "松开手指，停止录音", record image,
//             icon at full alpha shrinking from the bottom over each 4 s
//   finishing default colour, "当前步结束时停止录音", time and icon running
//   refused   default colour, "请'设置'麦克风选项"
// onRecordStart runs before a recording is asked for; onRecordEnd whenever
// the panel resets and when the recorder refuses. Main thread only.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/layout/PanelControl.h"
#include "platform/core/Callable.h"
#include "platform/core/Value.h"

namespace platform {
class Canvas;
class Image;
class Sprite;
class TextField;
class TextureAtlas;
}  // namespace platform

namespace tarvine {
class Editor;
}

namespace kestrova::app {

class RecordPanel : public tarvine::PanelControl {
  PLATFORM_OBJECT(RecordPanel)
 public:
  static constexpr const char* TEXT_PRESS = "摁住录音";
  static constexpr const char* TEXT_RECORDING = "录音中";
  static constexpr const char* TEXT_RELEASE = "松开手指，停止录音";
  static constexpr const char* TEXT_REFUSED = "请'设置'麦克风选项";
  static constexpr const char* TEXT_FINISHING = "当前步结束时停止录音";
  static constexpr double RING_WIDTH = 3;
  static constexpr double LINE_EXTRA = 6;
  static constexpr double ICON_CYCLE_SECONDS = 4;

  RecordPanel();
  ~RecordPanel() override;

  void advanceTime(platform::Event& event) override;
  void updateSizeChanged() override;

  void reset();
  void cancel();
  void setDataProvider(const platform::Value& value);
  bool isVisible() const { return recording; }

  double radius() const { return _radius; }
  void setRadius(double v) { _radius = v; }
  uint32_t defaultColor() const { return _defaultColor; }
  void setDefaultColor(uint32_t v) { _defaultColor = v; }
  uint32_t recordingColor() const { return _recordingColor; }
  void setRecordingColor(uint32_t v) { _recordingColor = v; }
  const std::string& recordName() const { return _recordName; }
  void setRecordName(const std::string& v) { _recordName = v; }
  const std::string& recordingName() const { return _recordingName; }
  void setRecordingName(const std::string& v) { _recordingName = v; }
  const std::shared_ptr<platform::TextureAtlas>& textureAtlas() const { return _textureAtlas; }
  void setTextureAtlas(const std::shared_ptr<platform::TextureAtlas>& v) { _textureAtlas = v; }

  platform::Callable<void()> onRecordStart;
  platform::Callable<void()> onRecordEnd;

  // Read by tests.
  bool isCreated() const { return created; }
  double elapsed() const { return duration; }
  const std::shared_ptr<platform::Canvas>& button() const { return recordBtn; }
  const std::shared_ptr<platform::TextField>& durationLine() const { return durationText; }
  const std::shared_ptr<platform::TextField>& stateLine() const { return pressText; }
  const std::shared_ptr<platform::TextField>& instructionLine() const { return releaseText; }
  const std::shared_ptr<platform::Image>& recordIcon() const { return recordImage; }
  const std::shared_ptr<platform::Image>& recordingIcon() const { return recordingImage; }
  const std::shared_ptr<platform::Sprite>& recordingClip() const { return recordingSprite; }
  uint32_t buttonColor() const { return buttonColor_; }

 protected:
  virtual void createContent();
  virtual void onTouch(platform::Event& event);
  virtual void videoEnding();
  virtual void finish();

 private:
  void drawButton(uint32_t color);
  double iconHeight() const;

  bool created = false;
  double _radius = std::nan("");
  uint32_t _defaultColor = 0xFF5F67;
  uint32_t _recordingColor = 0xD83A42;
  std::string _recordName;
  std::string _recordingName;
  std::shared_ptr<platform::TextureAtlas> _textureAtlas;
  std::shared_ptr<platform::Canvas> recordBtn;
  std::shared_ptr<platform::Image> recordImage;
  std::shared_ptr<platform::Image> recordingImage;
  std::shared_ptr<platform::Sprite> recordingSprite;
  std::shared_ptr<platform::TextField> durationText;
  std::shared_ptr<platform::TextField> pressText;
  std::shared_ptr<platform::TextField> releaseText;
  double duration = 0;
  double ratio = 0;
  bool recording = false;
  std::string _target;
  int32_t _step = 0;
  std::shared_ptr<tarvine::Editor> _player;
  platform::Value _dataProvider;
  uint32_t buttonColor_ = 0;
};

}  // namespace kestrova::app
