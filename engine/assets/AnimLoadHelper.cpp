/*
 * Queues the block holding one action record in the asset store and starts the queue, unless the
 * id is refused or the record is held.
 */
#include "engine/assets/AnimLoadHelper.h"

#include "engine/assets/BundleLoadHelper.h"
#include "engine/assets/ResUtils.h"
#include "engine/model/AnimInfo.h"

namespace tarvine {

void AnimLoadHelper::load(const std::string& id, const AssetManager::ProgressFn& onProgress) {
  // Comes first, so a refused id is never built into a block name or URL.
  if (!ResUtils::isMaterialId(id)) {
    Logger::getLogger(this).warn("refused action id", id);
    onProgress(1);
    return;
  }
  if (mAssetManager->getAnimInfo(id)) {
    onProgress(1);
    return;
  }
  mAssetManager->enqueue(platform::Value::map({{"name", platform::Value(BundleLoadHelper::blockName(id))},
                                               {"url", platform::Value(BundleLoadHelper::blockUrl(id))}}));
  mAssetManager->loadQueue(onProgress);
}

}  // namespace tarvine
