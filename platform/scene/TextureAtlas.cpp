/*
 * Cuts one texture into named regions, usually read from XML, and hands them out by name. Both
 * constructors can lead to parseAtlasXml, which checks each entry's numbers, converts them from
 * pixels to points and has addRegion store a SubTexture. The lookups go by that map alone, so
 * regions added by hand count just the same. All regions share the atlas texture without owning
 * it; dispose on the atlas is what passes on to it.
 */
#include "platform/scene/TextureAtlas.h"
#include "platform/core/MethodBind.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <pugixml.hpp>
#include <stdexcept>

namespace platform {

namespace {
std::string lower(std::string s) {
  // tolower is undefined for negative values, which plain char can give for UTF-8 bytes; hence the
  // cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

const ClassInfo& TextureAtlas::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<TextureAtlas>("TextureAtlas", &Object::staticClassInfo())
                                    .method("getTexture", platform::bindMethod(&TextureAtlas::getTexture, std::string()))
                                    .build();
  return info;
}

TextureAtlas::TextureAtlas(TextureRef texture, const std::string& atlasXml) : texture_(std::move(texture)) {
  // With no XML the atlas starts without regions, to be filled through addRegion.
  if (atlasXml.empty()) return;
  pugi::xml_document doc;
  if (!doc.load_string(atlasXml.c_str())) throw std::invalid_argument("Invalid texture atlas XML");
  parseAtlasXml(doc.document_element());
}

TextureAtlas::TextureAtlas(TextureRef texture, const pugi::xml_node& atlasRoot)
    : texture_(std::move(texture)) {
  parseAtlasXml(atlasRoot);
}

TextureAtlas::~TextureAtlas() = default;

void TextureAtlas::parseAtlasXml(const pugi::xml_node& atlasRoot) {
  // The XML counts in pixels and regions in points: at scale 2, x 64 becomes 32. Without a texture
  // the scale is 1, and the first entry makes addRegion throw.
  double scale = texture_ ? texture_->scale() : 1.0;
  for (pugi::xml_node sub : atlasRoot.children("SubTexture")) {
    std::string name = sub.attribute("name").as_string();
    const double x = sub.attribute("x").as_double(), y = sub.attribute("y").as_double();
    const double w = sub.attribute("width").as_double(), h = sub.attribute("height").as_double();
    checkRegionNumbers(name, x, y, w, h);
    Rectangle region(x / scale, y / scale, w / scale, h / scale);
    double fw = sub.attribute("frameWidth").as_double(), fh = sub.attribute("frameHeight").as_double();
    std::optional<Rectangle> frame;
    // Missing attributes read as 0, so an entry without frame sizes gets no frame.
    if (fw > 0 && fh > 0) {
      const double fx = sub.attribute("frameX").as_double(), fy = sub.attribute("frameY").as_double();
      checkRegionNumbers(name + " (frame)", fx, fy, fw, fh);
      frame = Rectangle(fx / scale, fy / scale, fw / scale, fh / scale);
    }
    // "True" counts as well; a missing attribute or "1" means not rotated.
    bool rotated = lower(sub.attribute("rotated").as_string()) == "true";
    addRegion(name, region, frame, rotated);
  }
}

// Throws for the first number that is NaN, infinite or beyond the limit. Only sizes must not be
// negative; positions may be, as frame offsets often are.
void TextureAtlas::checkRegionNumbers(const std::string& name, double x, double y, double width, double height) {
  const struct {
    const char* label;
    double value;
    bool size;
  } numbers[] = {{"x", x, false}, {"y", y, false}, {"width", width, true}, {"height", height, true}};
  for (const auto& n : numbers) {
    if (std::isfinite(n.value) && std::fabs(n.value) <= kMaxRegionCoordinate && !(n.size && n.value < 0)) continue;
    throw std::invalid_argument("Invalid texture atlas region \"" + name + "\": " + n.label + " " +
                                Value::numberToString(n.value) + " is out of range");
  }
}

TextureRef TextureAtlas::getTexture(const std::string& name) const {
  auto it = regions_.find(name);
  return it == regions_.end() ? nullptr : it->second;
}

std::vector<std::string> TextureAtlas::getNames(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const auto& [name, sub] : regions_)
    if (name.compare(0, prefix.size(), prefix) == 0) out.push_back(name);
  // Letter case is ignored, and names differing only in case keep the map's order. Digits compare
  // as characters, so "run10" comes before "run2"; numbered frames need leading zeros to play in
  // order.
  std::stable_sort(out.begin(), out.end(),
                   [](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
  return out;
}

std::vector<TextureRef> TextureAtlas::getTextures(const std::string& prefix) const {
  std::vector<TextureRef> out;
  // at() finds every name, since getNames takes them from the same map.
  for (const auto& name : getNames(prefix)) out.push_back(regions_.at(name));
  return out;
}

std::optional<Rectangle> TextureAtlas::getRegion(const std::string& name) const {
  auto it = regions_.find(name);
  if (it == regions_.end()) return std::nullopt;
  return it->second->region();
}

// An empty result means either an unknown name or a region without a frame.
std::optional<Rectangle> TextureAtlas::getFrame(const std::string& name) const {
  auto it = regions_.find(name);
  if (it == regions_.end()) return std::nullopt;
  return it->second->frame();
}

bool TextureAtlas::getRotation(const std::string& name) const {
  auto it = regions_.find(name);
  return it != regions_.end() && it->second->rotated();
}

// Takes points, not pixels. A name already in use gets the new region, while a texture handed out
// earlier under it keeps the old one.
void TextureAtlas::addRegion(const std::string& name, const Rectangle& region, std::optional<Rectangle> frame,
                             bool rotated) {
  if (!texture_) throw std::logic_error("Texture atlas has no texture");
  regions_[name] = std::make_shared<SubTexture>(texture_, region, false, frame, rotated);
}

void TextureAtlas::removeRegion(const std::string& name) {
  auto it = regions_.find(name);
  if (it == regions_.end()) return;
  // The region was made with ownsParent false, so this leaves the shared texture alone.
  it->second->dispose();
  regions_.erase(it);
}

// The regions stay in the map and still refer to the disposed texture.
void TextureAtlas::dispose() {
  if (texture_) texture_->dispose();
}

}  // namespace platform
