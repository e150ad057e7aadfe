#pragma once
// Makes a character (or prop) record and the texture atlases of its facings
// available in the asset store.

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/foundation/Logger.h"

namespace tarvine {

class BundleLoadHelper {
 public:
  explicit BundleLoadHelper(AssetManagerRef assetManager);
  // The record and the atlases of every facing of its layers.
  void load(const std::string& id, const AssetManager::ProgressFn& onProgress);
  // Queues the record block (unless held) and the atlases of the given
  // facings (unless held) without starting the queue.
  void enqueue(const std::string& id, const std::vector<int>& facings);
  void loadQueue(const AssetManager::ProgressFn& onProgress);

  // id + "_" + FFF + PPPP + ".xmlpng" and its URL under the material folder.
  static std::string atlasName(const std::string& id, int facing);
  static std::string atlasUrl(const std::string& id, int facing);
  static std::string blockName(const std::string& id) { return id + ".b"; }
  static std::string blockUrl(const std::string& id);

 private:
  void internalLoad(const std::string& id, std::vector<int> facings,
                    const AssetManager::ProgressFn& onProgress);
  static void enqueueAtlas(AssetManager& store, const std::string& id, int facing);
  static void enqueueBlock(AssetManager& store, const std::string& id);

  AssetManagerRef mAssetManager;
  Logger logger;
};

}  // namespace tarvine
