#pragma once
// The camera-move picker of the editor screen: one caption bar "镜头动作"
// over one image grid (HBox) of VNum rows holding each move's thumbnail,
// stretched to the cell. The row scrolls sideways only (any drag moves it by
// its horizontal part), with the same rubber band, spring and friction as
// the other store lists; it does not pause the editor while touched. A touch
// start dims the picture under it to 0.6; a touch that ends within 20 pixels
// of its start on a picture is a pick: "addMaterial" with {"key": the move's
// id, "duration": its "extdata.duration" as a number}, bubbling.
//
// The reply ({"data": [{"coms": [{"thumb", "id", "title", "extdata":
// {"duration"}}]}]}) is used only while the list is visible; without
// "data[0].coms" the row is empty. Thumbnails load over http(s) only and
// a picture that fails leaves its cell empty (it can still be picked).

#include <memory>
#include <string>

#include "app/store/HBox.h"
#include "app/store/PickerBox.h"
#include "engine/widgets/Separation.h"

namespace kestrova::app {

class CameraContentVBox : public PickerBox {
  PLATFORM_OBJECT(CameraContentVBox)
 public:
  static constexpr const char* CAPTION = "镜头动作";

  CameraContentVBox();
  ~CameraContentVBox() override;

  void useJson() override;
  void createItemBoxes() override;
  void onTouch(platform::Event& event) override;
  void animation() override;
  void selectItem() override;
  void disposeScreen() override;
  // The grid's horizontal bounds, beside the base's vertical ones (setYrange).
  void setXrange();  // NOLINT(bugprone-virtual-near-miss)

  const platform::Value& dataArray() const { return dataArray_; }
  const tarvine::SeparationRef& separation0() const { return separation0_; }
  const HBoxRef& hBox0() const { return hBox0_; }
  int selectedItemNum() const { return selectedItemNum_; }
  const platform::classic::DisplayObjectRef& selectedImage() const { return selectedImage_; }

 private:
  platform::Value dataArray_;
  tarvine::SeparationRef separation0_;
  HBoxRef hBox0_;
  int selectedItemNum_ = -1;
  platform::classic::DisplayObjectRef selectedImage_;
};

}  // namespace kestrova::app
