#pragma once
// What the tab bar tells the screen under it: a tab chosen (tag, 0 to 3), a
// tab tapped twice (doubleTag, 0 to 3), or the create button (ToAir). Index
// 4 in tag or doubleTag is no tab: it asks for the login screen.

namespace kestrova::shell {

class MyTabbarDelegate {
 public:
  static constexpr int kLoginIndex = 4;

  virtual void tag(int index) = 0;
  virtual void doubleTag(int index) = 0;
  virtual void ToAir() = 0;

 protected:
  ~MyTabbarDelegate() = default;
};

}  // namespace kestrova::shell
