#pragma once
// A texture cut into named regions that also keeps the decoded bitmap of its
// image, for pixel-exact touch tests. Character atlases derive from it.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/runtime/BitmapData.h"
#include "platform/runtime/Rectangle.h"
#include "platform/scene/Texture.h"

namespace tarvine {

class TextureAtlas : public platform::Object {
  PLATFORM_OBJECT(TextureAtlas)

 public:
  // Keeps the texture and the bitmap data; a truthy atlas data, an object
  // with a "cells" array, is parsed into regions.
  TextureAtlas(platform::TextureRef texture, const platform::Value& atlasData = platform::Value(),
               platform::BitmapDataRef bitmapData = nullptr);
  ~TextureAtlas() override;

  // Disposes the bitmap data and the atlas texture and drops the regions;
  // every lookup afterwards throws NullReferenceError.
  virtual void dispose();
  // Each element of data's "cells": "id" names a region at "x", "y",
  // "width", "height" (decimal texts, in image pixels), turned when
  // "rotated" reads "true". Numbers that are not finite or out of range
  // (platform::TextureAtlas::checkRegionNumbers) throw std::invalid_argument.
  virtual void parseAtlasData(const platform::Value& data);
  virtual platform::TextureRef getTexture(const std::string& name) const;
  // Appends the sub-textures / names starting with prefix, names sorted
  // without regard to case, to result and returns it.
  virtual std::vector<platform::TextureRef>& getTextures(const std::string& prefix,
                                                         std::vector<platform::TextureRef>& result) const;
  virtual std::vector<std::string>& getNames(const std::string& prefix, std::vector<std::string>& result) const;
  std::vector<platform::TextureRef> getTextures(const std::string& prefix = "") const;
  std::vector<std::string> getNames(const std::string& prefix = "") const;
  virtual std::optional<platform::Rectangle> getRegion(const std::string& name) const;
  virtual std::optional<platform::Rectangle> getFrame(const std::string& name) const;
  virtual bool getRotation(const std::string& name) const;
  // Stores a sub-texture of the atlas texture under the name, replacing
  // (without disposing) an earlier one.
  virtual void addRegion(const std::string& name, const platform::Rectangle& region,
                         std::optional<platform::Rectangle> frame = std::nullopt, bool rotated = false);
  // Disposes and removes the named region.
  virtual void removeRegion(const std::string& name);
  const platform::TextureRef& texture() const { return mAtlasTexture; }
  const platform::BitmapDataRef& bitmapData() const { return _bitmapData; }
  void setBitmapData(platform::BitmapDataRef data) { _bitmapData = std::move(data); }

  // True when the text in lower case is "true".
  static bool parseBool(const std::string& text);

 protected:
  // For subclasses that parse their own atlas data once constructed.
  TextureAtlas(platform::TextureRef texture, platform::BitmapDataRef bitmapData);
  // The atlas texture's scale; throws NullReferenceError without a texture.
  double textureScale() const;

  platform::TextureRef mAtlasTexture;
  std::optional<std::map<std::string, platform::SubTextureRef>> mSubTextures;  // none once disposed
  mutable std::optional<std::vector<std::string>> mSubTextureNames;            // sorted, built on demand
  platform::BitmapDataRef _bitmapData;

 private:
  const std::map<std::string, platform::SubTextureRef>& regions() const;
};

using TextureAtlasRef = std::shared_ptr<TextureAtlas>;

}  // namespace tarvine
