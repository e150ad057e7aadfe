#pragma once
// The new-feature screen: the pager of three full-screen pages; the start
// area on the last page puts the home screen, in a new navigation
// controller, at the root of the key window (swipe-back left on). The page
// dots follow the pages as they settle but are kept off screen.

#include <memory>

#include "platform/native/ScrollView.h"
#include "platform/native/ViewController.h"
#include "shell/home/KSVNewFeatuerScrollView.h"
#include "shell/home/KSVPageControl.h"

namespace kestrova::shell {

class KSVNewFeatureVC : public platform::native::ViewController {
 public:
  static constexpr int kPageCount = 3;
  static constexpr const char* kStartTitle = "开始进入";

  const std::shared_ptr<KSVPageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<KSVNewFeatuerScrollView>& pager() const { return pager_; }

  void buttonClick();
  void scrollViewDidEndDecelerating(platform::native::ScrollView& scrollView);

 protected:
  void viewDidLoad() override;

 private:
  std::shared_ptr<KSVPageControl> pageControl_;
  std::shared_ptr<KSVNewFeatuerScrollView> pager_;
};

}  // namespace kestrova::shell
