#pragma once
// The usage-analytics SDK: it records each start it is asked for (app key,
// report policy code, channel); nothing leaves the device. Process-wide,
// main thread only.

#include <string>
#include <vector>

namespace platform::sdk {

class AnalyticsSDK {
 public:
  struct Start {
    std::string appKey;
    int reportPolicy = 0;
    std::string channel;
  };

  static AnalyticsSDK& shared();

  void startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channel);
  const std::vector<Start>& starts() const { return starts_; }

 private:
  std::vector<Start> starts_;
};

}  // namespace platform::sdk
