/*
 * Loads a scene in two steps: the record's block, unless the store already holds it, then the
 * atlases its placed characters need. The caller hears only the second step's progress. A refused
 * id or an absent record also ends with 1, so that ratio does not prove the scene arrived.
 */
#include "engine/assets/SceneLoadHelper.h"

#include <set>

#include "engine/assets/BundleLoadHelper.h"
#include "engine/assets/ResUtils.h"
#include "engine/model/SceneInfo.h"

namespace tarvine {

void SceneLoadHelper::load(const std::string& id, const AssetManager::ProgressFn& onProgress) {
  if (!ResUtils::isMaterialId(id)) {
    Logger::getLogger(this).warn("refused scene id", id);
    onProgress(1);
    return;
  }
  // The scene step is bound to the store whose run holds it.
  AssetManager* store = mAssetManager.get();
  auto sceneStep = [store, id, onProgress](double ratio) {
    if (ratio != 1) return;
    SceneInfoRef scene = store->getSceneInfo(id);
    if (!scene) {
      onProgress(1);
      return;
    }
    BundleLoadHelper loader(std::static_pointer_cast<AssetManager>(store->shared_from_this()));
    std::set<std::string> seen;
    platform::Value placed = scene->getBundleInfos();
    for (size_t i = 0; i < placed.length(); ++i) {
      platform::Value entry = placed.at(i);
      std::string bundleId = entry.get("id").toString();
      int facing = entry.get("facing").toInt32();
      // Facings past 180 fold onto their mirror angle: 270 becomes 90 and 315 becomes 45, so a
      // character placed at 90 and at 270 needs one atlas, which the set below then queues once.
      int folded = facing <= 180 ? facing : 360 - facing;
      if (!seen.insert(bundleId + "_" + std::to_string(folded)).second) continue;
      loader.enqueue(bundleId, {folded});
    }
    loader.loadQueue(onProgress);
  };
  if (store->getSceneInfo(id)) {
    sceneStep(1);
  } else {
    store->enqueue(platform::Value::map({{"name", platform::Value(BundleLoadHelper::blockName(id))},
                                         {"url", platform::Value(BundleLoadHelper::blockUrl(id))}}));
    store->loadQueue(
        platform::Callable<void(double)>(platform::callable_fn(mAssetManager, std::move(sceneStep))));
  }
}

}  // namespace tarvine
