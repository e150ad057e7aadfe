// Texture-atlas XML comes with downloaded material: its numbers are checked
// when read, so nothing out of range ever reaches drawing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/runtime/BitmapData.h"
#include "platform/scene/Texture.h"
#include "platform/scene/TextureAtlas.h"

namespace platform {
namespace {

// The attributes go in as raw XML, so each case can leave the frame numbers out or give them.
std::string atlasXml(const std::string& attributes) {
  return "<TextureAtlas><SubTexture name=\"a\" " + attributes + "/></TextureAtlas>";
}

// Each refused text must throw invalid_argument with the region's name in the message. ADD_FAILURE
// records an accepted one and lets the loop go on to the rest.
TEST(AtlasNumbersTest, RegionAndFrameNumbersOutOfRangeAreRefused) {
  auto tex = Texture::fromBitmapData(BitmapData(16, 16), false, false, 1.0);
  const char* refused[] = {
      R"(x="0" y="1e40" width="5" height="5")",
      R"(x="nan" y="0" width="5" height="5")",
      R"(x="0" y="0" width="inf" height="5")",
      R"(x="0" y="0" width="5" height="-5")",
      R"(x="65537" y="0" width="5" height="5")",
      R"(x="0" y="0" width="5" height="5" frameX="-1e300" frameY="0" frameWidth="6" frameHeight="6")",
      R"(x="0" y="0" width="5" height="5" frameX="0" frameY="0" frameWidth="6" frameHeight="1e39")",
  };
  for (const char* attributes : refused) {
    try {
      TextureAtlas atlas(tex, atlasXml(attributes));
      ADD_FAILURE() << "accepted " << attributes;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("region \"a"), std::string::npos) << e.what();
    }
  }
  // The limits themselves are accepted: 65536 passes here while 65537 is refused above. A size of
  // zero and a negative frame offset are valid too, although a height of -5 is not.
  TextureAtlas edge(tex, atlasXml(R"(x="-65536" y="65536" width="0" height="0" frameX="-2" frameY="-2" frameWidth="4" frameHeight="4")"));
  EXPECT_EQ(*edge.getRegion("a"), Rectangle(-65536, 65536, 0, 0));
  EXPECT_EQ(*edge.getFrame("a"), Rectangle(-2, -2, 4, 4));
}

}  // namespace
}  // namespace platform
