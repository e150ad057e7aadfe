#pragma once
// The state of one loadQueue run of an asset store: its entries, how far
// each has come, the atlas and font XML it collected for its last phase, and
// whether it was cancelled or has ended.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/assets/AssetQueueEntry.h"
#include "platform/runtime/XML.h"

namespace tarvine {

struct LoadRun {
  std::function<void(double ratio)> onProgress;
  std::vector<AssetQueueEntry> assetInfos;
  size_t assetCount = 0;  // entries not yet complete
  std::vector<double> assetProgress;
  size_t assetIndex = 0;  // the next entry to start
  std::vector<platform::XMLRef> xmls;
  bool cancelled = false;
  bool ended = false;
};

using LoadRunRef = std::shared_ptr<LoadRun>;

}  // namespace tarvine
