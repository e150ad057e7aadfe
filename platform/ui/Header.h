#pragma once
// A title bar: a background skin stretched to its size and a title centred
// in it, with items on its left (from the left padding, `gap` apart) and in
// its centre (as one row, `gap` apart), each item centred vertically between
// the top and bottom paddings. Its measured size is its paddings around the
// title and the tallest item (an empty title takes no room), never below its
// minimum size. With the status-bar flag
// on, the top padding grows by the height of the system status bar where
// the scene graph is drawn under it (see statusBarPadding).

#include <string>
#include <vector>

#include "platform/scene/TextField.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextFormat.h"

namespace platform::ui {

class Header : public Control {
  PLATFORM_OBJECT(Header)
 public:
  Header();
  ~Header() override;

  const char* styleKey() const override { return "Header"; }

  const std::string& title() const { return title_; }
  void setTitle(const std::string& t);
  const TextFormat& titleTextFormat() const { return titleFormat_; }
  void setTitleTextFormat(const TextFormat& f);
  const DisplayObjectRef& backgroundSkin() const { return backgroundSkin_; }
  void setBackgroundSkin(DisplayObjectRef skin);

  double paddingTop() const { return paddingTop_; }
  double paddingRight() const { return paddingRight_; }
  double paddingBottom() const { return paddingBottom_; }
  double paddingLeft() const { return paddingLeft_; }
  void setPadding(double v);
  void setPaddingTop(double v);
  double gap() const { return gap_; }
  void setGap(double v) { gap_ = v; }
  double titleGap() const { return titleGap_; }
  void setTitleGap(double v) { titleGap_ = v; }
  bool useExtraPaddingForOSStatusBar() const { return statusBarPadding_; }
  void setUseExtraPaddingForOSStatusBar(bool v);

  // The status bar's height in stage points when the current scene graph
  // is drawn from the very top of the screen of an iOS device (20 points of
  // 163 dpi, scaled to the screen's density); 0 otherwise (the system draws
  // its bar above the viewport).
  static double statusBarPadding();

  const TextFieldRef& titleField() const { return titleField_; }

  // The items replace the side's former ones, which leave the header.
  const std::vector<DisplayObjectRef>& leftItems() const { return leftItems_; }
  void setLeftItems(std::vector<DisplayObjectRef> items);
  const std::vector<DisplayObjectRef>& centerItems() const { return centerItems_; }
  void setCenterItems(std::vector<DisplayObjectRef> items);

 protected:
  void draw() override;

 private:
  void replaceItems(std::vector<DisplayObjectRef>& side, std::vector<DisplayObjectRef> items);
  // Places a row of items from x, centred vertically in [top, bottom].
  void placeRow(const std::vector<DisplayObjectRef>& items, double x, double top, double bottom) const;
  double rowWidth(const std::vector<DisplayObjectRef>& items) const;

 private:
  std::string title_;
  TextFormat titleFormat_;
  DisplayObjectRef backgroundSkin_;
  TextFieldRef titleField_;
  std::vector<DisplayObjectRef> leftItems_, centerItems_;
  double paddingTop_ = 0, paddingRight_ = 0, paddingBottom_ = 0, paddingLeft_ = 0;
  double gap_ = 0, titleGap_ = 0;
  bool statusBarPadding_ = false;
};

using HeaderRef = std::shared_ptr<Header>;

}  // namespace platform::ui
