#pragma once
// Turns a character atlas container (".xmlpng": image, zlib-compressed atlas
// description, length trailer) into a GPU texture with its BundleTextureAtlas,
// stored under the container's asset name, and merges the atlas's facings
// into the character's record (FacingMerge; the character id is the name up
// to its first "_"). A container whose record is not loaded keeps its atlas
// and logs error -9002. After a lost drawing context the texture is filled
// again: from the kept bitmap (pixel hit tests) or by fetching the container
// again (the cache first) and decoding its image.
//
// Belongs to an AssetManager that keeps it as a member; its callbacks are
// bound to that owner.

#include <functional>
#include <string>

#include "engine/assets/AssetFetcher.h"
#include "engine/assets/AssetQueueEntry.h"
#include "engine/assets/AssetStores.h"
#include "engine/assets/LoadRun.h"
#include "engine/assets/RawAsset.h"
#include "engine/assets/TextureRestores.h"

namespace tarvine {

class AtlasLoader {
 public:
  AtlasLoader(platform::EventDispatcher& owner, const Logger& logger, AssetStores& stores,
              AssetFetcher& fetcher, TextureRestores& restores);

  // Processes a fetched container of the entry. onComplete runs once, while
  // the application is active, unless the run is cancelled before the
  // image is decoded (the entry then never completes). keepBitmap keeps the
  // decoded image in the atlas for pixel hit tests.
  void load(const LoadRunRef& run, const AssetQueueEntry& entry, const RawAsset& asset, bool keepBitmap,
            std::function<void()> onComplete);

 private:
  void onImageDecoded(const AssetQueueEntry& entry, const platform::Value& atlasData,
                      const std::function<void()>& commit, bool keepBitmap, platform::BitmapDataRef bitmap);
  void restore(platform::ConcreteTexture& texture, const std::string& name, const platform::Value& rawAsset,
               const std::string& domain, const platform::BitmapDataRef& keptBitmap);
  void complete(std::function<void()> onComplete);

  platform::EventDispatcher& owner_;
  const Logger& logger_;
  AssetStores& stores_;
  AssetFetcher& fetcher_;
  TextureRestores& restores_;
};

}  // namespace tarvine
