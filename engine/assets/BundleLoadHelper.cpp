/*
 * Loads a character in two runs, because its facings are known only from its record: first the
 * record block, then one atlas for each facing. enqueue() can queue both together, since its
 * caller names the facings. Ids that fail the material check are refused before a URL is built
 * from them.
 */
#include "engine/assets/BundleLoadHelper.h"

#include "engine/assets/ResUtils.h"
#include "engine/foundation/StringUtil.h"
#include "engine/model/BundleInfo.h"
#include "engine/model/BundleTextureAtlas.h"
#include "engine/model/ConfigInfo.h"
#include "platform/core/RunLoop.h"

namespace tarvine {

using platform::Value;

BundleLoadHelper::BundleLoadHelper(AssetManagerRef assetManager)
    : mAssetManager(std::move(assetManager)), logger(Logger::getLogger(this)) {}

std::string BundleLoadHelper::blockUrl(const std::string& id) {
  return ResUtils::materialBase(id) + "c.z";
}

namespace {
std::string facingCode(int facing) {
  return StringUtil::preposeString(std::to_string(facing), 3, "0");
}
std::string pixelCode() {
  return StringUtil::preposeString(std::to_string(ConfigInfo::instance()->imagePixel), 4, "0");
}
}  // namespace

// Facing 45 at imagePixel 300 gives id_0450300.xmlpng; the fixed widths keep the two numbers
// apart. The atlas loader takes the text before the first "_" as the character id, so the
// separator must stay.
std::string BundleLoadHelper::atlasName(const std::string& id, int facing) {
  return id + "_" + facingCode(facing) + pixelCode() + ".xmlpng";
}

// With no texture flag or suffix configured, facing 45 at 300 pixels ends in 00/0450300_0.png.
std::string BundleLoadHelper::atlasUrl(const std::string& id, int facing) {
  auto config = ConfigInfo::instance();
  return ResUtils::materialBase(id) + config->textureFlag.value_or("00") + "/" + facingCode(facing) +
         pixelCode() + "_" + "0" + config->textureSuffix.value_or(".png");
}

void BundleLoadHelper::enqueueBlock(AssetManager& store, const std::string& id) {
  store.enqueue(Value::map({{"name", Value(blockName(id))}, {"url", Value(blockUrl(id))}}));
}

void BundleLoadHelper::enqueueAtlas(AssetManager& store, const std::string& id, int facing) {
  std::string name = atlasName(id, facing);
  // The name contains the pixel size, so an atlas held for one imagePixel does not stand in for
  // another.
  if (store.getBundleTextureAtlas(name)) return;
  std::string url = atlasUrl(id, facing);
  platform::trace("enqueueScriptAsset " + name + " " + url);
  store.enqueue(Value::map({{"name", Value(name)}, {"url", Value(url)}}));
}

void BundleLoadHelper::load(const std::string& id, const AssetManager::ProgressFn& onProgress) {
  internalLoad(id, {}, onProgress);
}

void BundleLoadHelper::internalLoad(const std::string& id, std::vector<int> facings,
                                    const AssetManager::ProgressFn& onProgress) {
  if (!ResUtils::isMaterialId(id)) {
    logger.warn("refused character id", id);
    // A refused id still reports 1, so a caller waiting for the end is not left hanging.
    if (onProgress) onProgress(1);
    return;
  }
  // The record step may run after this loader is gone: it keeps only the
  // store, to which it is bound (the store's run holds it).
  AssetManager* store = mAssetManager.get();
  auto recordStep = [store, id, facings, onProgress](double ratio) mutable {
    // The record can be read only after its run has finished. Ratios below 1 are dropped here, so
    // the caller sees no partial progress from this first run.
    if (ratio != 1) return;
    BundleInfoRef info = store->getBundleInfo(id);
    if (!info) {
      // The record did not arrive, so there are no facings to load; the caller is still told that
      // the load is over.
      if (onProgress) onProgress(1);
      return;
    }
    // An empty list stands for all facings of the record.
    if (facings.empty()) {
      Value all = info->facings();
      for (size_t i = 0; i < all.length(); ++i) facings.push_back(all.at(i).toInt32());
    }
    for (int facing : facings) enqueueAtlas(*store, id, facing);
    if (onProgress) store->loadQueue(onProgress);
  };
  // With the record held there is no first run, and the atlases are queued within this call.
  if (store->getBundleInfo(id)) {
    recordStep(1);
  } else {
    enqueueBlock(*store, id);
    store->loadQueue(
        platform::Callable<void(double)>(platform::callable_fn(mAssetManager, std::move(recordStep))));
  }
}

void BundleLoadHelper::enqueue(const std::string& id, const std::vector<int>& facings) {
  if (!ResUtils::isMaterialId(id)) {
    logger.warn("refused character id", id);
    return;
  }
  if (!mAssetManager->getBundleInfo(id)) enqueueBlock(*mAssetManager, id);
  for (int facing : facings) enqueueAtlas(*mAssetManager, id, facing);
}

void BundleLoadHelper::loadQueue(const AssetManager::ProgressFn& onProgress) {
  mAssetManager->loadQueue(onProgress);
}

}  // namespace tarvine
