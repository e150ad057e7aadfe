#pragma once
// One drop-down list of the player's menus: rows of texts (40 x f points
// each) in a panel, one of them marked as selected unless marking is off.
// Choosing a row (a tap on it) calls the chooser with the list's index and
// the row. The open flag is kept by the menus.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Callable.h"
#include "platform/native/View.h"

namespace kestrova::shell {

class PlayerDropDownList : public platform::native::View {
 public:
  using Chooser = platform::Callable<void(int index, int row)>;

  PlayerDropDownList(platform::native::Rect frame, int index, std::vector<std::string> rows);

  int index() const { return index_; }
  std::vector<std::string>& rows() { return rows_; }
  const std::vector<std::string>& rows() const { return rows_; }
  bool isOpen() const { return open_; }
  void setOpen(bool open) { open_ = open; }
  int selectedRow() const { return selected_; }
  void setSelectedRow(int row);
  void setMarksSelection(bool marks) { marksSelection_ = marks; }
  void update(platform::native::Rect frame, std::vector<std::string> rows);
  void reloadData() { noteChange(); }
  void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }
  double rowHeight() const;

  void touchesEnded(const platform::native::Touch& touch) override;
  void drawContent(cairo_t* cr, platform::native::Size size) const override;

 private:
  int index_;
  std::vector<std::string> rows_;
  bool open_ = false;
  bool marksSelection_ = true;
  int selected_ = 0;
  Chooser chooser_;
};

}  // namespace kestrova::shell
