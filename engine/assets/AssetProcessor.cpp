/*
 * Sorts each fetched entry by the suffix of its name first and by the kind of its data second, and
 * leaves the result in stores shared with the atlas loader. Bytes that match no suffix are judged
 * by how their content starts. Within a run, atlas and font documents are set aside in the run's
 * list, so that processXml can pair them with textures stored by then. Completion follows one
 * path: process calls onComplete itself or hands it to the step that finishes later. An asset's
 * commit callback runs after its result is in place, so JSON or XML that fails to parse is not
 * committed.
 */
#include "engine/assets/AssetProcessor.h"

#include <cctype>

#include "engine/assets/AssetErrors.h"
#include "engine/assets/ContentRules.h"
#include "engine/foundation/Json.h"
#include "engine/model/AnimInfo.h"
#include "engine/model/BundleInfo.h"
#include "engine/model/FacingMerge.h"
#include "engine/model/MergeFileBlock.h"
#include "engine/model/SceneInfo.h"
#include "platform/core/RunLoop.h"
#include "platform/scene/SceneGraph.h"

namespace tarvine {

using platform::ByteArray;
using platform::ByteArrayRef;
using platform::RunLoop;
using platform::Value;

namespace {
// The length test comes first because the subtraction is unsigned: for "a" and ".mp3", 1 - 4 would
// wrap to a huge position. The match is case-sensitive, so "A.MP3" does not end with ".mp3".
bool endsWith(const std::string& s, const char* suffix) {
  size_t n = std::char_traits<char>::length(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Whether a URL names an XML file (".xml", in any case).
bool namesXml(const std::string& url) {
  auto extension = ContentRules::extensionFromUrl(url);
  if (!extension || extension->size() != 3) return false;
  std::string lower;
  // The unsigned char matters: std::tolower is undefined for negative values, which a plain char
  // above 127 can have.
  for (unsigned char c : *extension) lower += static_cast<char>(std::tolower(c));
  return lower == "xml";
}

// A view onto the array, not a copy: it holds only while the bytes are alive and unchanged, so
// callers parse before they clear.
std::string_view textOf(const ByteArray& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.length()};
}
}  // namespace

// Keeps references to all six collaborators, so they must outlive the processor. The scene graph
// stays null until setSceneGraph is called, and process then skips its context steps.
AssetProcessor::AssetProcessor(platform::EventDispatcher& owner, const Logger& logger, AssetStores& stores,
                               AssetFetcher& fetcher, AtlasLoader& atlases, TextureRestores& restores)
    : owner_(owner),
      logger_(logger),
      stores_(stores),
      fetcher_(fetcher),
      atlases_(atlases),
      restores_(restores) {}

// The suffix branches come before the bitmap and plain byte branches, so bytes named "x.b" never
// reach the content checks in processBytes. They also need bytes: an "x.mp3" without any falls
// through to the bitmap or object branch. Branches that return pass on the duty to call
// onComplete; the others reach the call at the end, as does a caught exception.
void AssetProcessor::process(const LoadRunRef& run, const AssetQueueEntry& entry, const RawAsset& asset,
                             std::function<void()> onComplete) {
  const std::string& name = entry.name;
  try {
    if (sceneGraph_) sceneGraph_->makeCurrent();
    // Nothing was fetched, so nothing is stored, but the entry still completes and the run can go
    // on.
    if (asset.empty()) return onComplete();
    if (sceneGraph_ && sceneGraph_->handleLostContext() && sceneGraph_->contextDriverInfo() == "Disposed") {
      logger_.debug("Context lost while processing assets, retrying ...");
      // The arguments are captured by value because the caller's references may be gone when the
      // timer fires. The retry starts process from the top, so the wait repeats while the context
      // stays lost.
      RunLoop::main().setTimeout(1, platform::callable_fn(&owner_, [this, run, entry, asset, onComplete] {
                                   process(run, entry, asset, onComplete);
                                 }));
      return;
    }
    const ByteArrayRef& bytes = asset.bytes;
    if (bytes && endsWith(name, ".b")) {
      bytes->uncompress(MergeFileBlock::MAX_INFLATED_LENGTH);
      // Damaged records are caught inside processBlock, so the commit below still runs when some
      // were skipped. An exception from inflating or from reading the block itself skips it.
      processBlock(*bytes);
      if (asset.commit) asset.commit();
      bytes->clear();
    } else if (bytes && endsWith(name, ".xmlpng")) {
      return atlases_.load(run, entry, asset, usePixelHitTest, std::move(onComplete));
    } else if (bytes && endsWith(name, ".mp3")) {
      // The store keeps this array itself, so it must not be cleared here as a block's bytes are.
      stores_.addByteArray(name, bytes);
      if (asset.commit) asset.commit();
    } else if (asset.bitmap) {
      return makeTexture(run, entry, asset, onComplete);
    } else if (bytes) {
      processBytes(run, entry, asset);
    } else {
      stores_.addObject(name, asset.object);
    }
  } catch (const std::exception& e) {
    // One entry that cannot be processed never holds up its run.
    logger_.error(AssetErrors::kAssetUnprocessable, "Could not process asset '" + name + "': " + e.what());
  }
  onComplete();
}

// The completion call stands outside the try block, so it runs after success and after a logged
// failure alike. Only a cancelled run leaves without it, and its bitmap is disposed first because
// no texture will use it.
void AssetProcessor::makeTexture(const LoadRunRef& run, const AssetQueueEntry& entry, const RawAsset& asset,
                                 const std::function<void()>& onComplete) {
  if (run && run->cancelled) {
    asset.bitmap->dispose();
    return;
  }
  const std::string& name = entry.name;
  const TextureOptions& o = entry.options;
  try {
    auto texture =
        platform::Texture::fromBitmapData(*asset.bitmap, o.mipMaps, false, o.scale, o.format, o.repeat);
    // The restore callback belongs to the texture and runs while it lives.
    texture->setOnRestore(platform::Callable<void()>(platform::callable_fn(
        &owner_,
        [this, t = texture.get(), name, rawAsset = entry.asset] { restoreImage(*t, name, rawAsset); })));
    // The pixels are not kept for a lost context; restoreImage fetches the image again.
    asset.bitmap->dispose();
    TextureOptions::ReadyFn store = [this, name](const platform::TextureRef& t) {
      stores_.addTexture(name, t);
    };
    // Storing is joined to the entry's own onReady callback, and the combined function is called
    // at once with the new texture.
    TextureOptions::prepend(o.onReady, store)(texture);
    if (asset.commit) asset.commit();
  } catch (const std::exception& e) {
    logger_.error(AssetErrors::kAssetUnprocessable, "Could not process asset '" + name + "': " + e.what());
  }
  onComplete();
}

// JSON and XML are used up here and their bytes cleared, whether or not parsing worked. Only the
// last branch keeps the bytes, because there they are the result.
void AssetProcessor::processBytes(const LoadRunRef& run, const AssetQueueEntry& entry, const RawAsset& asset) {
  const std::string& name = entry.name;
  const ByteArrayRef& bytes = asset.bytes;
  if (ContentRules::startsWith(*bytes, '{') || ContentRules::startsWith(*bytes, '[')) {
    Value object;
    bool ok = true;
    try {
      object = Json::decode(textOf(*bytes));
    } catch (const std::exception& e) {
      ok = false;
      logger_.debug(std::string("Could not parse JSON: ") + e.what());
      owner_.dispatchEventWith("parseError", false, Value(name));
    }
    // A result that parsed but is falsy is not stored, yet it is committed: ok records whether
    // parsing worked, not what came out.
    if (object.truthy()) stores_.addObject(name, object);
    if (ok && asset.commit) asset.commit();
    bytes->clear();
    return;
  }
  if (ContentRules::startsWith(*bytes, '<')) {
    platform::XMLRef xml;
    try {
      xml = platform::XML::parse(textOf(*bytes));
    } catch (const std::exception& e) {
      logger_.error(AssetErrors::kXmlUnreadable, "Cannot read the XML of '" + name + "': " + e.what());
      owner_.dispatchEventWith("parseError", false, Value(name));
    }
    if (xml) {
      std::string root = xml->rootName();
      // These two need a texture that may still be loading, so they wait in the run's list.
      // Without a run there is no last phase, and they go to the XML store like other documents.
      if ((root == "TextureAtlas" || root == "font") && run)
        run->xmls.push_back(xml);
      else
        stores_.addXml(name, xml);
      if (asset.commit) asset.commit();
    }
    bytes->clear();
    return;
  }
  // A file named as XML (an atlas description, a layout) whose bytes are
  // something else cannot be used: said once, kept nowhere.
  if (namesXml(AssetFetcher::urlOf(entry.asset))) {
    logger_.error(AssetErrors::kXmlUnreadable,
                  "Cannot read the XML of '" + name + "' (an atlas description or layout): its data is not XML");
    owner_.dispatchEventWith("parseError", false, Value(name));
    bytes->clear();
    return;
  }
  stores_.addByteArray(name, bytes);
  if (asset.commit) asset.commit();
}

void AssetProcessor::processBlock(ByteArray& bytes) {
  // Reading must start at the first byte, wherever inflating left the position.
  bytes.setPosition(0);
  MergeFileBlock block(bytes, false);
  for (const std::string& id : block.listFileIds()) {
    MergeFileItemRef item = block.getFileBlock(id);
    if (!item) continue;
    // The first two characters of the id choose the record type: "2015" gives "20" and becomes a
    // BundleInfo. An id with another prefix stores nothing, but its item is still disposed.
    std::string type = id.substr(0, std::min<size_t>(2, id.size()));
    try {
      // Decoding is delayed until a branch calls this, which keeps a parse error inside the try
      // block of its own record.
      auto content = [&item] {
        return Json::decode(item->content ? textOf(*item->content) : std::string_view());
      };
      if (type == "20" || type == "23" || type == "21" || type == "22") {
        auto record = std::make_shared<BundleInfo>();
        record->copyJSON(content());
        // Set after copyJSON, so the id from the block wins over whatever the JSON holds.
        record->id = id;
        stores_.addObject(id, Value(record));
        // Atlases that arrived before this record left their facings under its id. Taking them
        // also removes them, so each is merged once.
        for (const auto& facing : stores_.takePendingFacings(id))
          FacingMerge::apply(*record, facing.atlasName, *facing.atlas);
      } else if (type == "93") {
        auto record = std::make_shared<AnimInfo>();
        // An empty item is accepted for this type and leaves the record at its defaults; the other
        // types always decode their content.
        if (!item->isEmpty()) record->copyJSON(content());
        record->id = id;
        stores_.addObject(id, Value(record));
      } else if (type == "92") {
        auto record = std::make_shared<SceneInfo>();
        record->copyJSON(content());
        record->id = id;
        stores_.addObject(id, Value(record));
      }
    } catch (const std::exception& e) {
      // A damaged record is skipped; the others of the block are kept.
      logger_.error(AssetErrors::kJsonUnreadable, "Could not read record '" + id + "': " + e.what());
    }
    item->dispose();
  }
}

// Both callers test for the empty result before they look up a texture.
std::string AssetProcessor::textureName(const std::string& path) const {
  auto base = ContentRules::assetName(path);
  if (!base) logger_.debug("Could not extract name from String '" + path + "'");
  return base.value_or("");
}

// Call this once the textures of the run are stored, since both known roots look up theirs by the
// name found in the document.
void AssetProcessor::processXml(const platform::XMLRef& xml) {
  std::string root = xml->rootName();
  if (root == "TextureAtlas") {
    std::string name = textureName(xml->attribute("imagePath"));
    if (auto texture = name.empty() ? nullptr : stores_.getTexture(name)) {
      try {
        // The atlas must exist before the texture leaves the store. The removal passes false
        // because the atlas still draws from that texture; if building the atlas throws, the
        // texture stays where it was.
        stores_.addAtlas(name, std::make_shared<platform::TextureAtlas>(texture, xml->root()));
        stores_.removeTexture(name, false);
      } catch (const std::exception& e) {
        logger_.error(AssetErrors::kXmlUnreadable, "Cannot create atlas '" + name + "': " + e.what());
      }
      if (keepAtlasXmls)
        stores_.addXml(name, xml);
      else
        xml->dispose();
    } else {
      logger_.error(AssetErrors::kXmlUnreadable, "Cannot create atlas: texture '" + name + "' is missing.");
    }
  } else if (root == "font") {
    std::string file = xml->root().child("pages").child("page").attribute("file").value();
    std::string name = textureName(file);
    if (!name.empty() && stores_.getTexture(name)) {
      // Text is drawn from system fonts here; the bitmap font's page stays a texture.
      logger_.debug("Bitmap fonts are not supported; keeping '" + name + "' as a texture");
      if (keepFontXmls)
        stores_.addXml(name, xml);
      else
        xml->dispose();
    } else {
      logger_.debug("Cannot create bitmap font: texture '" + name + "' is missing.");
    }
  } else {
    // An unknown document is skipped so the run still ends.
    logger_.error(AssetErrors::kXmlUnreadable, "XML contents not recognized: " + root);
  }
}

// Each call to lost is matched by one restored in the callback, placed after the catch so that a
// failed reload is counted as finished too.
void AssetProcessor::restoreImage(platform::ConcreteTexture& texture, const std::string& name,
                                  const Value& rawAsset) {
  logger_.warn("Texture Restore for processRawAsset");
  restores_.lost();
  // Held until the image is back (the texture is calling us, so it is shared).
  auto target = std::static_pointer_cast<platform::ConcreteTexture>(texture.shared_from_this());
  fetcher_.fetch(name, rawAsset, "", nullptr,
                 platform::Callable<void(const RawAsset&)>(
                     platform::callable_fn(&owner_, [this, name, target](const RawAsset& asset) {
                       try {
                         if (!asset.bitmap) throw std::runtime_error("Reload failed");
                         target->uploadBitmapData(*asset.bitmap);
                         asset.bitmap->dispose();
                       } catch (const std::exception& e) {
                         logger_.debug("Texture restoration failed for '" + name + "': " + e.what());
                       }
                       restores_.restored();
                     })));
}

}  // namespace tarvine
