/*
 * Answers a request for music bytes from the asset store when they are held. Otherwise it queues
 * the file under its id, runs the store's queue and reads the store again on each progress report.
 */
#include "engine/assets/AudioLoadHelper.h"

#include "engine/assets/ResUtils.h"
#include "engine/foundation/Ticker.h"

namespace tarvine {

using platform::Value;

void AudioLoadHelper::getBgMusicBytes(const std::string& id, const std::string& rate,
                                      const Value& onComplete) {
  platform::ByteArrayRef bytes = id.empty() ? nullptr : mAssetsManager->getSoundByteArray(id);
  auto bytesValue = [](const platform::ByteArrayRef& b) { return b ? Value(b) : Value(nullptr); };
  // Held bytes are delivered whatever the id looks like. An id that fails the material check gets
  // null here, before a URL is built from it.
  if (id.empty() || bytes || !ResUtils::isMaterialId(id)) {
    if (onComplete.isFunction()) onComplete.call({Value(id), bytesValue(bytes)});
    return;
  }
  mAssetsManager->enqueue(
      Value::map({{"name", Value(id)}, {"url", Value(ResUtils::getBgMusicUrl(id, rate))}}));
  // Bound to the store whose run holds it.
  AssetManager* store = mAssetsManager.get();
  mAssetsManager->loadQueue(platform::Callable<void(double)>(
      platform::callable_fn(mAssetsManager, [store, id, onComplete, bytesValue](double) {
        if (!onComplete.isFunction()) return;
        Ticker::doFrameOnce(1, onComplete, {Value(id), bytesValue(store->getSoundByteArray(id))});
      })));
}

}  // namespace tarvine
