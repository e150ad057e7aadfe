#pragma once
// The step side of the editor screen's controller: moving through the
// film's steps on the step timeline, the step tool panel over the
// timeline's thumb (insert, delete, copy, paste), confirming the open step,
// the play button, and what happens while the film plays (the material area
// covered, the device kept awake until 10 s after the film stopped).
//
// Positions are the editor's step indexes 0 .. stepTotal - 1; the last one
// is the empty step where the next step is made: delete and copy are not
// offered there, and dragging onto it shows "+". The panel hides 2000 ms
// after its latest show, at a drag start, a confirm or an export start.
// Operations outside the limits do nothing. Owned by the controller; works
// on its injected views.

#include "platform/core/Value.h"

namespace kestrova::app {

class EditorPortraitAction;

class EditorStepControl {
 public:
  static constexpr double kPanelHideMs = 2000;
  static constexpr double kIdleNormalMs = 10000;
  static constexpr double kPanelLift = 15;
  static constexpr int kStatusUpdated = 4;
  static constexpr const char* TEXT_LAST = "+";

  explicit EditorStepControl(EditorPortraitAction& action) : a_(action) {}

  void progressBegin();
  void progress(double value, double total);
  void progressEnd(double value);
  void goStep(int step, bool unselect);
  void timelineControlVisible(int step, bool visible);
  void insert();
  void deleteStep();
  void copy();
  void paste();
  void confirm();
  void play();
  void playStarted();
  void playStopped();
  void hidePanel();

 private:
  void placePanel();

  EditorPortraitAction& a_;
};

}  // namespace kestrova::app
