#pragma once
// One item button of a navigation bar: its title and the names of its
// picture when it stands on the left or on the right.

#include <string>

namespace kestrova::shell {

struct MyNavitaionItem {
  std::string itemTitle;
  std::string itemLeftName;
  std::string itemRightName;
};

}  // namespace kestrova::shell
