#pragma once
// The action picker of the editor screen: the featured actions in
// categories, each a caption bar over a text grid (HBox) of VNum rows,
// stacked down the native panel. The stack scrolls vertically; a grid
// scrolls sideways on its own when a drag that starts on it goes mostly
// sideways (the direction is decided once the finger has moved more than 3
// pixels, and the start point is taken again there). A touch that ends
// within 20 pixels of its start on a cell is a pick: "addMaterial" with
// {"key": the action's id}, bubbling. Every touch start sends "stopPlayer",
// every touch end "resumePlayer". A release beyond a bound flings back with
// the spring; inside the bounds the content glides with friction 0.9 a
// frame until its speed falls below 0.1.
//
// The reply ({"data": [{"title", "coms": [{"title", "id"}]}]}) is used only
// while the list is visible; categories are built one a frame and touches
// are ignored until the last one is built. A reply without "data", or
// categories without "coms", build what they have (an empty category: its
// caption over an empty one-column grid). The list owns its caption bars,
// grids and the three cell-sized bitmaps its grids borrow; disposeScreen
// frees them all.

#include <memory>
#include <string>
#include <vector>

#include "app/store/HBox.h"
#include "app/store/PickerBox.h"
#include "engine/widgets/Separation.h"

namespace kestrova::app {

class ActionContentVBox : public PickerBox {
  PLATFORM_OBJECT(ActionContentVBox)
 public:

  ActionContentVBox();
  ~ActionContentVBox() override;

  void useJson() override;
  void createItemBoxes() override;
  void onTouch(platform::Event& event) override;
  void animation() override;
  void selectItem() override;
  void setYrange() override;
  void disposeScreen() override;

  // Builds category index with its caption bar at y; schedules the next one.
  void createHboxPanel(int index, double y);
  void setXrange();

  int dataLength() const { return dataLength_; }
  bool drawFinish() const { return drawFinish_; }
  const std::vector<tarvine::SeparationRef>& separationVector() const { return separationVector_; }
  const std::vector<HBoxRef>& hBoxVector() const { return hBoxVector_; }
  const HBoxRef& selectedBox() const { return selectedBox_; }
  int selectedBoxNum() const { return selectedBoxNum_; }
  int selectedItemNum() const { return selectedItemNum_; }
  // "", "v" or "h".
  const std::string& moveDirection() const { return moveDirection_; }

 private:
  void onBuildStep(const platform::ValueList& args);
  void stopFling();
  void startFling();

  platform::Value _dataArray;
  int dataLength_ = -1;
  bool drawFinish_ = false;
  std::vector<tarvine::SeparationRef> separationVector_;
  std::vector<HBoxRef> hBoxVector_;
  HBoxRef selectedBox_;
  int selectedBoxNum_ = -1;
  int selectedItemNum_ = -1;
  std::string moveDirection_;
};

}  // namespace kestrova::app
