#pragma once
// Makes an action record available in the asset store.

#include <functional>
#include <memory>
#include <string>

#include "engine/assets/AssetManager.h"

namespace tarvine {

class AnimLoadHelper {
 public:
  explicit AnimLoadHelper(AssetManagerRef assetManager) : mAssetManager(std::move(assetManager)) {}
  // onProgress follows the store's queue and gets 1 at the end; at once when
  // the record is held or the id is refused.
  void load(const std::string& id, const AssetManager::ProgressFn& onProgress);

 private:
  AssetManagerRef mAssetManager;
};

}  // namespace tarvine
