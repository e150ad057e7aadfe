#pragma once
// Makes a scene template record available, with the record and one facing
// atlas of every character it places.

#include <string>

#include "engine/assets/AssetManager.h"

namespace tarvine {

class SceneLoadHelper {
 public:
  explicit SceneLoadHelper(AssetManagerRef assetManager) : mAssetManager(std::move(assetManager)) {}
  void load(const std::string& id, const AssetManager::ProgressFn& onProgress);

 private:
  AssetManagerRef mAssetManager;
};

}  // namespace tarvine
