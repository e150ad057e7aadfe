#pragma once
// Turns what was fetched for one queue entry into what the stores hold, by
// the entry's name and the data: a material block (".b") into bundle, action
// and scene-template records; a character atlas container (".xmlpng") through
// the AtlasLoader; MP3 files (".mp3") into bytes; a bitmap into a GPU texture
// (filled again after a lost drawing context); JSON into an object; XML into
// XML, or into the run's list when it is an atlas or font document for the
// last phase (processXml); anything else into bytes; a factory's result into
// an object. A file fetched over the network is cached once its asset was
// made. Nothing here holds up a run: an entry that cannot be processed is
// logged and still completes.
//
// Belongs to an AssetManager that keeps it as a member; its callbacks are
// bound to that owner.

#include <functional>
#include <string>

#include "engine/assets/AssetFetcher.h"
#include "engine/assets/AssetQueueEntry.h"
#include "engine/assets/AssetStores.h"
#include "engine/assets/AtlasLoader.h"
#include "engine/assets/LoadRun.h"
#include "engine/assets/RawAsset.h"
#include "engine/assets/TextureRestores.h"

namespace platform {
class SceneGraph;
}  // namespace platform

namespace tarvine {

class AssetProcessor {
 public:
  AssetProcessor(platform::EventDispatcher& owner, const Logger& logger, AssetStores& stores,
                 AssetFetcher& fetcher, AtlasLoader& atlases, TextureRestores& restores);

  // Processes one fetched entry of a run; onComplete runs once when its
  // result is stored or it failed. An image of a cancelled run never
  // completes; a lost drawing context holds the entry until it is back.
  void process(const LoadRunRef& run, const AssetQueueEntry& entry, const RawAsset& asset,
               std::function<void()> onComplete);
  // Reads an inflated material block into records (a damaged record is
  // logged and skipped, the others are kept).
  void processBlock(platform::ByteArray& bytes);
  // One atlas or font document of a run's last phase: an atlas is built
  // from the texture its image path names (which leaves the texture store);
  // a document without its texture is logged and skipped.
  void processXml(const platform::XMLRef& xml);

  // The scene graph that is made current before textures are made.
  void setSceneGraph(platform::SceneGraph* sceneGraph) { sceneGraph_ = sceneGraph; }
  platform::SceneGraph* sceneGraph() const { return sceneGraph_; }
  bool keepAtlasXmls = false;
  bool keepFontXmls = false;
  bool usePixelHitTest = false;

 private:
  void makeTexture(const LoadRunRef& run, const AssetQueueEntry& entry, const RawAsset& asset,
                   const std::function<void()>& onComplete);
  void processBytes(const LoadRunRef& run, const AssetQueueEntry& entry, const RawAsset& asset);
  void restoreImage(platform::ConcreteTexture& texture, const std::string& name,
                    const platform::Value& rawAsset);
  // The texture name of an image path; empty when the path names no file.
  std::string textureName(const std::string& path) const;

  platform::EventDispatcher& owner_;
  const Logger& logger_;
  AssetStores& stores_;
  AssetFetcher& fetcher_;
  AtlasLoader& atlases_;
  TextureRestores& restores_;
  platform::SceneGraph* sceneGraph_ = nullptr;
};

}  // namespace tarvine
