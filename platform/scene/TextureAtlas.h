#pragma once
// One texture cut into named regions, read from the XML atlas form:
//   <TextureAtlas imagePath="ui.png">
//     <SubTexture name="a" x="0" y="0" width="10" height="10"
//                 frameX="-1" frameY="-1" frameWidth="12" frameHeight="12" rotated="true"/>
//   </TextureAtlas>
// Coordinates are texture pixels; they are divided by the texture's scale.
// Every number is checked when read: finite, within kMaxRegionCoordinate,
// sizes not negative; an atlas breaking that is refused whole.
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
  // The largest magnitude of a region's or frame's number, in texture pixels
  // (four times the side of the largest texture the app makes).
  static constexpr double kMaxRegionCoordinate = 65536;

  // Throws std::invalid_argument when the XML text does not parse or a
  // region's numbers are out of range.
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

  // Checks the numbers of a region (or frame) read from outside: each
  // finite and within kMaxRegionCoordinate, width and height not negative.
  // Throws std::invalid_argument naming the region and the number.
  static void checkRegionNumbers(const std::string& name, double x, double y, double width, double height);

 private:
  TextureRef texture_;
  std::map<std::string, SubTextureRef> regions_;
};

using TextureAtlasRef = std::shared_ptr<TextureAtlas>;

}  // namespace platform
