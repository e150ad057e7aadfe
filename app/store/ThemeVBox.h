#pragma once
// The theme list: two featured blocks of one row each, captioned "热门" and
// "最新", then the rest of the themes captioned "更多" as the paged list's
// grid (its row window and band), all from one request (the list asks for
// no further page and never marks itself complete). The band starts at the
// native panel's top while the first rows show, so that it covers the
// featured blocks, which are painted again whenever the list comes to rest
// at its top. A featured block shows at most HNum themes. A tap on a theme
// sends "openTheme" {"key": its id, "title": its title} (bubbling); every
// scroll stop ends with "resumePlayer". A reply without one of the blocks
// shows that block empty.

#include "app/store/ItemBox.h"
#include "app/store/VBox.h"
#include "engine/widgets/Separation.h"

namespace kestrova::app {

class ThemeVBox : public VBox {
  PLATFORM_OBJECT(ThemeVBox)
 public:
  static constexpr const char* EVENT_OPEN_THEME = "openTheme";
  static constexpr const char* HOT = "热门";
  static constexpr const char* NEW = "最新";
  static constexpr const char* MORE = "更多";

  ThemeVBox();
  ~ThemeVBox() override;

  void updataScreen() override;
  void useJson() override;
  void createItemBoxes() override;
  void selectItem() override;
  void dispatchOrder() override;
  void updata() override;
  void disposeScreen() override;

  double separationHeight = 0;
  platform::Value hotDataArray, newDataArray;
  tarvine::SeparationRef hotSeparation, newSeparation, moreSeparation;
  ItemBoxRef hotItemBox, newItemBox;

 private:
  // The first HNum records of a featured block (empty when it is missing).
  platform::Value featured(const platform::Value& block) const;
  tarvine::SeparationRef caption(const char* text, double y);
  ItemBoxRef featuredBlock(const platform::Value& records, double y);
  // The block's cell under the finger's column, when the finger is inside it.
  ItemRef hitBlock(const ItemBoxRef& block, int column, double y) const;
};

}  // namespace kestrova::app
