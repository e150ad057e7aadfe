#pragma once
// The video-player SDK's account: the app key it is given at launch, kept
// for the life of the process. Process-wide, main thread only.

#include <string>

namespace platform::sdk {

class VideoPlayerSDK {
 public:
  static VideoPlayerSDK& shared();

  void setAppKey(const std::string& key) { appKey_ = key; }
  const std::string& appKey() const { return appKey_; }

 private:
  std::string appKey_;
};

}  // namespace platform::sdk
