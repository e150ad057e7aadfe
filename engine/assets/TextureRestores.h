#pragma once
// Counts the textures of an asset store whose drawing context was lost and
// how many of them have been restored (or given up on); when the two
// counts meet, "texturesRestored" is dispatched on the owner.

#include "platform/core/EventDispatcher.h"

namespace tarvine {

class TextureRestores {
 public:
  explicit TextureRestores(platform::EventDispatcher& owner) : owner_(owner) {}

  void lost() { ++numLost_; }
  void restored() {
    ++numRestored_;
    if (numRestored_ == numLost_) owner_.dispatchEventWith("texturesRestored");
  }
  int numLost() const { return numLost_; }
  int numRestored() const { return numRestored_; }

 private:
  platform::EventDispatcher& owner_;
  int numLost_ = 0;
  int numRestored_ = 0;
};

}  // namespace tarvine
