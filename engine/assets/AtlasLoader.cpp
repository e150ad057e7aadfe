/*
 * Turns a packed container into a character atlas in two steps: it unpacks the description and
 * image at once, then decodes the image and builds the texture in a callback. The part of the name
 * before the first underscore ties the atlas to its bundle record. Its facing is merged straight
 * away if that record is stored, and otherwise waits in the stores. Failures still complete the
 * entry, while a cancelled run ends without completion. A lost texture is filled again from a kept
 * bitmap or by loading the container once more.
 */
#include "engine/assets/AtlasLoader.h"

#include "engine/assets/AssetErrors.h"
#include "engine/model/AtlasContainer.h"
#include "engine/model/BundleInfo.h"
#include "engine/model/BundleTextureAtlas.h"
#include "engine/model/FacingMerge.h"
#include "engine/model/TextureAtlasesInfo.h"

namespace tarvine {

using platform::Value;

AtlasLoader::AtlasLoader(platform::EventDispatcher& owner, const Logger& logger, AssetStores& stores,
                         AssetFetcher& fetcher, TextureRestores& restores)
    : owner_(owner), logger_(logger), stores_(stores), fetcher_(fetcher), restores_(restores) {}

// Completion is handed to the fetcher's whenActive, bound to the owner, instead of being called
// directly.
void AtlasLoader::complete(std::function<void()> onComplete) {
  fetcher_.whenActive(platform::callable_fn(&owner_, std::move(onComplete)));
}

void AtlasLoader::load(const LoadRunRef& run, const AssetQueueEntry& entry, const RawAsset& asset,
                       bool keepBitmap, std::function<void()> onComplete) {
  const platform::ByteArrayRef& bytes = asset.bytes;
  AtlasContainer::Contents contents;
  try {
    contents = AtlasContainer::unpack(*bytes);
  } catch (const std::exception&) {
    bytes->clear();
    logger_.debug("纹理集数据异常! id=[" + entry.name + "]");
    // A damaged container completes without a commit, so one bad atlas does not hold up the run.
    return complete(std::move(onComplete));
  }
  bytes->clear();
  platform::ByteArrayRef image = contents.image;
  Value atlasData = contents.atlasData;
  // Copied out because asset is a reference that may be gone by the time the decoded image
  // arrives.
  std::function<void()> commit = asset.commit;
  fetcher_.decodeBitmap(
      image, platform::callable_fn(&owner_, [this, run, entry, atlasData, commit, keepBitmap, image,
                                             onComplete](platform::BitmapDataRef bitmap) {
        // Done before the cancel check, so the encoded image is released whatever happens next.
        // The callback captures it to keep it alive until then.
        image->clear();
        if (run && run->cancelled) return;
        if (!bitmap) {
          logger_.debug("IO error: Error #2124: Loaded file is an unknown type.");
          owner_.dispatchEventWith("ioError", false, Value(entry.name));
        } else {
          onImageDecoded(entry, atlasData, commit, keepBitmap, bitmap);
        }
        // Reached after a failed decode too, and onImageDecoded catches its own exceptions, so the
        // entry completes in both cases.
        complete(onComplete);
      }));
}

void AtlasLoader::onImageDecoded(const AssetQueueEntry& entry, const Value& atlasData,
                                 const std::function<void()>& commit, bool keepBitmap,
                                 platform::BitmapDataRef bitmap) {
  const std::string& name = entry.name;
  try {
    logger_.debug("onLoaderComplete", name);
    const TextureOptions& o = entry.options;
    auto texture = platform::Texture::fromBitmapData(*bitmap, o.mipMaps, false, o.scale, o.format, o.repeat);
    TextureAtlasesInfo atlaseInfo;
    atlaseInfo.copyJSON(atlasData);
    BundleAtlasInfoRef bundleAtlasInfo = atlaseInfo.getTextureAtlasByIndex(0);
    // Thrown before anything is stored, so a description without an atlas leaves the stores as
    // they were and skips the commit.
    if (!bundleAtlasInfo) throw std::runtime_error("the atlas description holds no atlas 0");
    platform::BitmapDataRef kept = keepBitmap ? bitmap : nullptr;
    stores_.addAtlas(name, std::make_shared<BundleTextureAtlas>(texture, bundleAtlasInfo, kept));
    size_t underscore = name.find('_');
    // An atlas named "2015_1" belongs to record "2015"; a name without an underscore gives an
    // empty id.
    std::string id = underscore == std::string::npos ? std::string() : name.substr(0, underscore);
    // The counterpart of the merge in processBlock: whichever of record and atlas arrives second
    // does the merging.
    if (BundleInfoRef bundleInfo = stores_.getObject(id).as<BundleInfo>()) {
      FacingMerge::apply(*bundleInfo, name, *bundleAtlasInfo);
    } else {
      // Three files load at a time: the record's block may come after its
      // atlases; the facing is merged when it does.
      logger_.debug("atlas waits for its record", name);
      stores_.keepPendingFacing(id, {name, bundleAtlasInfo});
    }
    // The restore callback belongs to the texture and runs while it lives.
    texture->setOnRestore(platform::Callable<void()>(platform::callable_fn(
        &owner_, [this, t = texture.get(), name, rawAsset = entry.asset, domain = entry.domain, kept] {
          restore(*t, name, rawAsset, domain, kept);
        })));
    // A kept bitmap is shared with the atlas and the restore callback, so it must stay usable;
    // otherwise it is released once the texture is made.
    if (!keepBitmap) bitmap->dispose();
    if (commit) commit();
  } catch (const std::exception& e) {
    logger_.error(AssetErrors::kAssetUnprocessable, "Could not make the atlas '" + name + "': " + e.what());
  }
}

// With a kept bitmap the texture is filled before this returns. Otherwise the whole container is
// fetched, unpacked and decoded again. On either path one restored answers the call to lost.
void AtlasLoader::restore(platform::ConcreteTexture& texture, const std::string& name, const Value& rawAsset,
                          const std::string& domain, const platform::BitmapDataRef& keptBitmap) {
  logger_.warn("Texture Restore for onLoaderComplete");
  restores_.lost();
  if (keptBitmap) {
    texture.uploadBitmapData(*keptBitmap);
    restores_.restored();
    return;
  }
  // Held until the image is back (the texture is calling us, so it is shared).
  auto target = std::static_pointer_cast<platform::ConcreteTexture>(texture.shared_from_this());
  fetcher_.fetch(name, rawAsset, domain, nullptr,
                 platform::Callable<void(const RawAsset&)>(
                     platform::callable_fn(&owner_, [this, name, target](const RawAsset& reloaded) {
                       // Reports restored as well as logging, so a failed reload does not leave
                       // the loss open. Callers return right after it, which keeps the count at
                       // one. The decode callback takes a copy, since this function has ended by
                       // then.
                       auto fail = [this, name](const std::string& why) {
                         logger_.debug("Texture restoration failed for '" + name + "': " + why);
                         restores_.restored();
                       };
                       if (!reloaded.bytes) return fail("Reload failed");
                       AtlasContainer::Contents again;
                       try {
                         again = AtlasContainer::unpack(*reloaded.bytes);
                       } catch (const std::exception& e) {
                         return fail(e.what());
                       }
                       fetcher_.decodeBitmap(
                           again.image, platform::callable_fn(
                                            &owner_, [this, target, fail](platform::BitmapDataRef image) {
                                              if (!image) return fail("Reload failed");
                                              target->uploadBitmapData(*image);
                                              // No bitmap is kept on this path, so another loss
                                              // loads the container again.
                                              image->dispose();
                                              restores_.restored();
                                            }));
                     })));
}

}  // namespace tarvine
