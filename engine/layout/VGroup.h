#pragma once
// A column: the row layout of HGroup with the axes exchanged. Its alignments
// are properties kept in the style store: "verticalAlign" ("top", "middle",
// "bottom", "equally"; default "top") places the children along the column,
// "horizontalAlign" ("left", "center", "right"; default "left") each across
// it. The gap is a whole number.

#include <string>

#include "engine/layout/Group.h"

namespace tarvine {

class VGroup : public Group {
  PLATFORM_OBJECT(VGroup)
 public:
  VGroup();
  ~VGroup() override;

  void updateDisplayList() override;
  void prepareDislplayList1(const std::vector<platform::DisplayObjectRef>& childs) override;

  int gap() const { return static_cast<int>(_gap); }
  void setGap(int v) { _gap = v; }
  std::string verticalAlign() const;
  void setVerticalAlign(const std::string& v);
  std::string horizontalAlign() const;
  void setHorizontalAlign(const std::string& v);

 private:
  double _gap = 0;
};

}  // namespace tarvine
