#pragma once
// The selected-music strip of the music list: a gradient bar as wide as the
// panel and 200 x scale high, with a rounded plate in its middle holding a
// play and a pause button (one place, one shown at a time), the caption
// "已选音乐：" + title and a remove button. show() names a music and either
// previews it (the film's music is set to it, then it plays from its start,
// looping) or shows it paused. Play previews currentID again, pause stops
// listening, remove sets the film's music to none and asks the owning list
// to hide the strip. The plate is drawn into a texture that is drawn again
// when the GPU context comes back. Built on its first arrival on the stage;
// icons "music_play", "music_pause" and "music_delete" come from the atlas
// of the layout it belongs to.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/layout/ViewControl.h"
#include "engine/widgets/Button.h"
#include "platform/runtime/BitmapData.h"
#include "platform/scene/Image.h"
#include "platform/scene/Texture.h"
#include "platform/scene/TextField.h"

namespace tarvine {
class Editor;
}

namespace kestrova::app {

class MusicVBox;

class MusicPlayer : public tarvine::ViewControl {
  PLATFORM_OBJECT(MusicPlayer)
 public:
  static constexpr const char* CAPTION_EMPTY = "已选音乐:";
  static constexpr const char* CAPTION_PREFIX = "已选音乐：";

  MusicPlayer(const std::shared_ptr<MusicVBox>& container, const std::shared_ptr<tarvine::Editor>& editor);
  ~MusicPlayer() override;

  void initialize() override;
  void updataDisplayerList();
  void show(const std::string& title, const std::string& id, bool play);
  void createTextures();
  void onPlayBtnTap(platform::Event& e);
  void onStopBtnTap(platform::Event& e);
  void onDeleteBtnTap(platform::Event& e);
  // The pause action: the play button shows and the preview stops.
  void stopListening();

  const std::string& currentID() const { return currentID_; }
  const tarvine::ButtonRef& playBtn() const { return playBtn_; }
  const tarvine::ButtonRef& stopBtn() const { return stopBtn_; }
  const tarvine::ButtonRef& deleteBtn() const { return deleteBtn_; }
  const platform::TextFieldRef& textField() const { return textField_; }

  uint32_t backgroundColor_top = 0x2E2B35;
  uint32_t backgroundColor_buttom = 0x34323A;

 private:
  // The plate: a rounded rectangle in a transparent bitmap of the plate's size.
  platform::BitmapDataRef drawPlate() const;
  platform::BitmapDataRef drawBackground() const;

  std::weak_ptr<MusicVBox> container_;
  std::weak_ptr<tarvine::Editor> mEditor_;
  platform::DisplayObjectRef background_;
  std::shared_ptr<platform::ConcreteTexture> backgroundTexture_;
  std::shared_ptr<platform::ConcreteTexture> bgTexture_selected_;
  std::shared_ptr<platform::Image> backgroundImage_;
  tarvine::ButtonRef playBtn_, stopBtn_, deleteBtn_;
  platform::TextFieldRef textField_;
  std::string currentID_;
};

using MusicPlayerRef = std::shared_ptr<MusicPlayer>;

}  // namespace kestrova::app
