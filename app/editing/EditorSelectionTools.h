#pragma once
// The selection side of the editor screen's controller: reads the editor's
// notifies, shows the tools around a selected character (the tool column
// sliding in from the right, the depth slider from the left, the facing
// arrow of a new clone), runs the tool buttons on the selected object, keeps
// the confirm and publish buttons and the timeline's changed mark in step
// with the open step, and sends the material requests to the screen.
//
// Tools do nothing without a selected object or on one whose alias starts
// with "S"; facing does nothing on a selected object that is not a
// character, and a selection notify without its object places no tools.
// A selection whose alias equals its id gets no tool column. The
// depth slider spans camera focal - camera z + 1 up to the scene's z (or
// camera z + 5 x focal when the scene has none). Owned by the controller;
// works on its injected views.

#include <memory>
#include <string>

#include "platform/core/Value.h"

namespace tarvine {
class MxSprite;
class MxBundle;
}  // namespace tarvine

namespace kestrova::app {

class EditorPortraitAction;

class EditorSelectionTools {
 public:
  static constexpr double kSlideSeconds = 0.3;
  static constexpr double kArrowSeconds = 1.5;
  static constexpr double kArrowDelayMs = 1;
  static constexpr double kToolStep = 0.05;

  explicit EditorSelectionTools(EditorPortraitAction& action) : a_(action) {}

  void onLoadComplete();
  void onNotify(const platform::Value& data);
  void bundleSeleted(const std::shared_ptr<tarvine::MxSprite>& object);
  void bundleUnseleted();
  void freshEditorState();
  void facing();
  void resnapshot();
  void drop();
  void zoom(bool in);
  void cameraDepth(bool in);
  void action();
  void depthProgress(double z);
  void depthEnd();
  void openContentStore();
  void openActionStore();
  void subtitleChanged();

 private:
  // The selected object when the tools may act on it, else null.
  std::shared_ptr<tarvine::MxSprite> toolTarget() const;
  void onUnselectedTouch(const platform::Value& data);
  void showFacingArrow(const std::shared_ptr<tarvine::MxBundle>& character);
  void showDuration();
  void request(const platform::Value& data);

  EditorPortraitAction& a_;
};

}  // namespace kestrova::app
