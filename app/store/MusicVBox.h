#pragma once
// The music list of the editor screen: a paged store list of music records
// with a selected-music strip (MusicPlayer) that slides in above the list,
// over 8 frames, by moving the native panel and its mask down by the
// strip's height (and back up when it hides). A slide started while another
// runs replaces it and stops at its end: the list ends at the panel's top
// when the strip is hidden and one strip height below it when it shows.
//
// A tap on a music that is not the film's current one sets the film's
// background music to it (an undoable change on the editor) and previews it
// from its start, looping; a tap on the current music changes nothing. When
// the list is complete (and again each time a complete list is reopened)
// the strip shows the film's current music, paused, unless it already
// shows; a music id the list does not hold is named "此音乐已下架". The
// film's music is read from the editor (layout alias "player").
//
// Touches that begin on the strip (outside the list's visible area) are
// left to the strip's buttons; a touch of the list ends as a tap when it
// moved less than 40 pixels (fixed, whatever the screen), and the pressed
// cell is released at the end of every touch. hide() pauses the preview
// (no sound is left playing behind a hidden list); cancel() and
// disposeScreen() hide the strip at once and stop the preview.

#include <memory>
#include <string>

#include "app/store/MusicPlayer.h"
#include "app/store/VBox.h"

namespace tarvine {
class Editor;
}

namespace kestrova::app {

class MusicVBox : public VBox {
  PLATFORM_OBJECT(MusicVBox)
 public:
  static constexpr const char* MISSING_TITLE = "此音乐已下架";
  static constexpr int kSlideFrames = 8;
  static constexpr double kTapDistance = 40;

  MusicVBox();
  ~MusicVBox() override;

  void init() override;
  // Only fingers that come down on the list (not on the music strip), and a
  // tap distance fixed in stage pixels.
  bool takesTouch(const platform::Touch& touch, const platform::Point& at) override;
  double tapDistance() const override { return kTapDistance; }
  void dispatchOrder() override;
  void hide() override;
  void disposeScreen() override;
  void onLoadFinish() override;

  void createMusicPlayer();
  void getBGMusic(bool play);
  void showMusicPlayer(const std::string& title, const std::string& id, bool play);
  void hideMusicPlayer(bool immediately);
  void moving(double dy);
  void cancel();

  const MusicPlayerRef& musicPlayer() const { return musicPlayer_; }
  bool isPlayerShowing() const { return isPlayerShowing_; }
  bool getTouched() const { return getTouched_; }
  std::shared_ptr<tarvine::Editor> editor() const { return mEditor_.lock(); }

 private:
  void onSlideStep(const platform::ValueList& args);
  void stopSlide();
  // The film's current music id ("" when it has none).
  std::string currentMusic() const;

  MusicPlayerRef musicPlayer_;
  bool isPlayerShowing_ = false;
  bool getTouched_ = false;
  // How far the list is slid down for the strip: 0 hidden, the strip's height shown.
  double slideOffset_ = 0;
  std::weak_ptr<tarvine::Editor> mEditor_;
};

}  // namespace kestrova::app
