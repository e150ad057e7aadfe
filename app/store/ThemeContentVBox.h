#pragma once
// The contents of one theme: a block of scenes captioned "场景" and a block
// of characters captioned "人物", painted once, whole, into a bitmap of the
// panel's own as tall as the content (made anew for each theme and freed
// when the theme closes, with the eight cell bitmaps of the two blocks).
// The content scrolls from its top down to where its bottom meets the
// panel's bottom. A tap on a cell sends "addMaterial" {"key": its id}
// (bubbling); a scroll stop sends "resumePlayer". A theme with neither
// scenes nor characters shows an empty panel; a reply without
// theme.scenes or theme.materials shows that block absent. A theme longer
// than the tallest bitmap shows the whole rows that fit.

#include "app/store/Box.h"
#include "app/store/ItemBox.h"
#include "engine/widgets/Separation.h"

namespace kestrova::app {

class ThemeContentVBox : public Box {
  PLATFORM_OBJECT(ThemeContentVBox)
 public:
  static constexpr const char* SCENES = "场景";
  static constexpr const char* CHARACTERS = "人物";

  ThemeContentVBox();
  ~ThemeContentVBox() override;

  void useJson() override;
  void createItemBoxes() override;
  void setYrange() override;
  void selectItem() override;
  void drawBitMapData(const Item& item) override;
  void dispatchOrder() override;
  void updata() override;
  void disposeScreen() override;

  double separationHeight = 0;
  platform::Value sceneDataArray, materialsDataArray;
  tarvine::SeparationRef sceneSeparation, materialsSeparation;
  ItemBoxRef sceneItemBox, materialsItemBox;
  int sceneHNum = 3, materialsHNum = 4;
  double sceneAspectRatio = 0.564, materialsAspectRatio = 16.0 / 13;
  double sceneItemWidth = 0, sceneItemHeight = 0, materialsItemWidth = 0, materialsItemHeight = 0;
  platform::BitmapDataRef mSceneBitmapData, alphaSceneBitmapData, selectedSceneBMD, itemSceneBitmapData;
  platform::BitmapDataRef mMaterialsBitmapData, alphaMaterialsBitmapData, selectedMaterialsBMD,
      itemMaterialsBitmapData;

 private:
  struct CellSet {
    platform::BitmapDataRef* normal;
    platform::BitmapDataRef* alpha;
    platform::BitmapDataRef* selected;
    platform::BitmapDataRef* item;
  };
  CellSet sceneSet() { return {&mSceneBitmapData, &alphaSceneBitmapData, &selectedSceneBMD, &itemSceneBitmapData}; }
  CellSet materialsSet() {
    return {&mMaterialsBitmapData, &alphaMaterialsBitmapData, &selectedMaterialsBMD, &itemMaterialsBitmapData};
  }
  // Makes a block's four cell bitmaps (the cell size being ItemWidth x ItemHeight now).
  void makeCellSet(const CellSet& set);
  // Points the base's bitmaps at a block's set.
  void useCellSet(const CellSet& set);
  ItemBoxRef makeBlock(int columns, double aspect, const char* type, const platform::Value& records,
                       const platform::BitmapDataRef& scratch, double y);
  // The bottom of the last block (0 without blocks).
  double contentBottom() const;
  // The cell of a block under the finger, when the finger is inside it.
  ItemRef hitBlock(const ItemBoxRef& block, int columns, double cellWidth, double cellHeight) const;

  platform::BitmapDataRef content_;
};

}  // namespace kestrova::app
