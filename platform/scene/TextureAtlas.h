#pragma once
// One texture cut into named regions, read from the XML atlas form:
//   <TextureAtlas imagePath="ui.png">
//     <SubTexture name="a" x="0" y="0" width="10" height="10"
//                 frameX="-1" frameY="-1" frameWidth="12" frameHeight="12" rotated="true"/>
//   </TextureAtlas>
// Coordinates are texture pixels; they are divided by the texture's scale.
// Names are listed sorted (case-insensitively).

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Texture.h"

namespace pugi {
class xml_node;
}

namespace platform {

class TextureAtlas : public Object {
  PLATFORM_OBJECT(TextureAtlas)
 public:
  // Throws std::invalid_argument when the XML text does not parse.
  explicit TextureAtlas(TextureRef texture, const std::string& atlasXml = {});
  TextureAtlas(TextureRef texture, const pugi::xml_node& atlasRoot);
  ~TextureAtlas() override;

  TextureRef getTexture(const std::string& name) const;
  std::vector<TextureRef> getTextures(const std::string& prefix = {}) const;
  std::vector<std::string> getNames(const std::string& prefix = {}) const;
  std::optional<Rectangle> getRegion(const std::string& name) const;
  std::optional<Rectangle> getFrame(const std::string& name) const;
  bool getRotation(const std::string& name) const;
  void addRegion(const std::string& name, const Rectangle& region,
                 std::optional<Rectangle> frame = std::nullopt, bool rotated = false);
  void removeRegion(const std::string& name);

  const TextureRef& texture() const { return texture_; }
  // Disposes the atlas texture.
  void dispose();

  void parseAtlasXml(const pugi::xml_node& atlasRoot);

 private:
  TextureRef texture_;
  std::map<std::string, SubTextureRef> regions_;
};

using TextureAtlasRef = std::shared_ptr<TextureAtlas>;

}  // namespace platform
