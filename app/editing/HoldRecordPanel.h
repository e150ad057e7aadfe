#pragma once
// What the two hold-to-record panels (RecordPanel, DubPanel) have in common:
// the layout-set look (button colours, the record and recording texture
// names and their atlas, the panel's background colour), the button canvas
// drawn as a ring of 1.1 r + 3 around a gap of the background colour and a
// disc of radius r, and the data provider naming what is recorded: a
// one-element array {"target", "step", "player"}; a null array or the one
// already held is ignored, an empty one is kept without changing the
// target. The content is built once, by createContent(), on the first
// layout with a size once the atlas is set (a layout may set the atlas
// after the first layout); r is a fifth of the panel's height. Main thread
// only.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/layout/PanelControl.h"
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

class HoldRecordPanel : public tarvine::PanelControl {
  PLATFORM_OBJECT(HoldRecordPanel)
 public:
  static constexpr double RING_WIDTH = 3;
  static constexpr double LINE_EXTRA = 6;
  static constexpr double ICON_CYCLE_SECONDS = 4;

  HoldRecordPanel();
  ~HoldRecordPanel() override;

  void updateSizeChanged() override;
  void setDataProvider(const platform::Value& value);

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
  void setTextureAtlas(const std::shared_ptr<platform::TextureAtlas>& v);

  // Read by tests.
  bool isCreated() const { return created; }
  double elapsed() const { return duration; }
  const std::shared_ptr<platform::Canvas>& button() const { return recordBtn; }
  const std::shared_ptr<platform::TextField>& stateLine() const { return pressText; }
  const std::shared_ptr<platform::Image>& recordIcon() const { return recordImage; }
  const std::shared_ptr<platform::Image>& recordingIcon() const { return recordingImage; }
  const std::shared_ptr<platform::Sprite>& recordingClip() const { return recordingSprite; }
  uint32_t buttonColor() const { return buttonColor_; }

 protected:
  virtual void createContent() = 0;
  // Builds the content when it is due: not yet built, sized, with an atlas.
  void createContentWhenReady();
  void drawButton(uint32_t color);
  double iconHeight() const;
  // The recording icon's clip: its full width, that height.
  void clipRecordingIcon(double height);
  bool hasData() const { return !_dataProvider.isNullish(); }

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
  std::shared_ptr<platform::TextField> pressText;
  double duration = 0;
  double ratio = 0;
  std::string _target;
  int32_t _step = 0;
  std::shared_ptr<tarvine::Editor> _player;
  platform::Value _dataProvider;

 private:
  uint32_t buttonColor_ = 0;
};

}  // namespace kestrova::app
