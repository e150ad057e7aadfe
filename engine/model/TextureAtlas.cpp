/*
 * Cuts one texture into named sub-textures and looks them up by name or prefix. Parsed cells and
 * direct calls both end in addRegion, which fills the region map. getNames builds a sorted name
 * list from that map and keeps it until a region is added or removed. Lookups pass through
 * regions(), which throws once dispose has dropped the map.
 */
#include "engine/model/TextureAtlas.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/model/JsonField.h"
#include "engine/model/NullReferenceError.h"
#include "platform/scene/TextureAtlas.h"

namespace tarvine {

using platform::Rectangle;
using platform::Value;

const platform::ClassInfo& TextureAtlas::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<TextureAtlas>("TextureAtlas", &platform::Object::staticClassInfo()).build();
  return info;
}

namespace {

std::string lower(const std::string& s) {
  std::string out = s;
  // The parameter is unsigned char because tolower is undefined for negative values, which a plain
  // char above 127 may have.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The leading decimal number of a text, as parseFloat reads it; not-a-number without one.
double parseDecimal(const Value& v) {
  // Scans by hand to find where the number ends, so "12.5px" gives 12.5 and ".5" gives 0.5, while
  // "abc" gives not-a-number.
  const std::string text = v.toString();
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (text.compare(i, 8, "Infinity") == 0) return text[start] == '-' ? -INFINITY : INFINITY;
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  if (digits == 0) return std::nan("");
  // An exponent counts only when a digit follows it: "3e2" is 300, but "3e" and "3e+" stop before
  // the e and give 3.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    if (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) {
      i = e;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    }
  }
  // Only the scanned part is converted. Given the whole text, strtod would also accept
  // hexadecimal: "0x10" gives 0 here, not 16.
  return std::strtod(text.substr(start, i - start).c_str(), nullptr);
}

}  // namespace

// in_place creates an empty map. Without it the optional would hold nothing and the new atlas
// would behave as disposed.
TextureAtlas::TextureAtlas(platform::TextureRef texture, platform::BitmapDataRef bitmapData)
    : mAtlasTexture(std::move(texture)), mSubTextures(std::in_place), _bitmapData(std::move(bitmapData)) {}

TextureAtlas::TextureAtlas(platform::TextureRef texture, const Value& atlasData, platform::BitmapDataRef bitmapData)
    : TextureAtlas(std::move(texture), std::move(bitmapData)) {
  // A virtual call made during construction runs this class's version, not an override. A subclass
  // with its own format therefore uses the other constructor and parses afterwards.
  if (atlasData.truthy()) parseAtlasData(atlasData);
}

// Does not call dispose(); destroying the atlas only drops its references.
TextureAtlas::~TextureAtlas() = default;

const std::map<std::string, platform::SubTextureRef>& TextureAtlas::regions() const {
  if (!mSubTextures) throw NullReferenceError("the atlas is disposed");
  return *mSubTextures;
}

double TextureAtlas::textureScale() const {
  if (!mAtlasTexture) throw NullReferenceError("the atlas has no texture");
  return mAtlasTexture->scale();
}

void TextureAtlas::dispose() {
  // Each member is tested and then cleared, so a second call finds nothing left to do. The
  // sub-textures are released without being disposed one by one, unlike in removeRegion.
  if (_bitmapData) {
    _bitmapData->dispose();
    _bitmapData.reset();
  }
  mSubTextures.reset();
  mSubTextureNames.reset();
  if (mAtlasTexture) {
    mAtlasTexture->dispose();
    mAtlasTexture.reset();
  }
}

void TextureAtlas::parseAtlasData(const Value& data) {
  // Taken first, so that an atlas without a texture throws before any cell is read. Cells are
  // added one at a time: if cell 3 throws, cells 0 to 2 stay in the map.
  const double s = textureScale();
  Value cells = JsonField::requireArray(data, "cells");
  for (size_t i = 0; i < cells.length(); ++i) {
    Value e = cells.at(i);
    if (e.isNullish()) throw NullReferenceError("atlas cell " + std::to_string(i));
    Value rotated = e.get("rotated");
    if (rotated.isNullish()) throw NullReferenceError("atlas cell " + std::to_string(i) + " has no \"rotated\"");
    // A cell without an id text is stored under the name "null", so a second such cell replaces
    // the first.
    const std::string name = JsonField::text(e.get("id")).value_or("null");
    const double x = parseDecimal(e.get("x")), y = parseDecimal(e.get("y"));
    const double w = parseDecimal(e.get("width")), h = parseDecimal(e.get("height"));
    // The check sees the image pixels, before the division by the scale. With a scale of 2, a cell
    // at x 100 with width 64 becomes a region at 50 with width 32.
    platform::TextureAtlas::checkRegionNumbers(name, x, y, w, h);
    addRegion(name, Rectangle(x / s, y / s, w / s, h / s), std::nullopt, parseBool(rotated.toString()));
  }
}

platform::TextureRef TextureAtlas::getTexture(const std::string& name) const {
  const auto& map = regions();
  auto it = map.find(name);
  return it == map.end() ? nullptr : it->second;
}

std::vector<std::string>& TextureAtlas::getNames(const std::string& prefix, std::vector<std::string>& result) const {
  const auto& map = regions();
  // The map orders names by their bytes, with "B" before "a", hence the second sort. Being stable,
  // it keeps "Arm" before "arm", which are equal in lower case.
  if (!mSubTextureNames) {
    std::vector<std::string> names;
    names.reserve(map.size());
    for (const auto& [name, texture] : map) names.push_back(name);
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
    mSubTextureNames = std::move(names);
  }
  // The prefix match does regard case, though the order does not: "ar" finds "arm" but not "Arm".
  // An empty prefix matches every name.
  for (const auto& name : *mSubTextureNames)
    if (name.compare(0, prefix.size(), prefix) == 0) result.push_back(name);
  return result;
}

std::vector<platform::TextureRef>& TextureAtlas::getTextures(const std::string& prefix,
                                                             std::vector<platform::TextureRef>& result) const {
  std::vector<std::string> names;
  // Follows the order of getNames, so both calls with one prefix give lists that line up index by
  // index.
  for (const auto& name : getNames(prefix, names)) result.push_back(getTexture(name));
  return result;
}

std::vector<std::string> TextureAtlas::getNames(const std::string& prefix) const {
  std::vector<std::string> result;
  return getNames(prefix, result);
}

std::vector<platform::TextureRef> TextureAtlas::getTextures(const std::string& prefix) const {
  std::vector<platform::TextureRef> result;
  return getTextures(prefix, result);
}

std::optional<Rectangle> TextureAtlas::getRegion(const std::string& name) const {
  const auto& map = regions();
  auto it = map.find(name);
  if (it == map.end()) return std::nullopt;
  return it->second->region();
}

std::optional<Rectangle> TextureAtlas::getFrame(const std::string& name) const {
  const auto& map = regions();
  auto it = map.find(name);
  if (it == map.end()) return std::nullopt;
  return it->second->frame();
}

bool TextureAtlas::getRotation(const std::string& name) const {
  const auto& map = regions();
  auto it = map.find(name);
  // An unknown name gives false, the same answer as a region that is not turned.
  return it != map.end() && it->second->rotated();
}

void TextureAtlas::addRegion(const std::string& name, const Rectangle& region, std::optional<Rectangle> frame,
                             bool rotated) {
  // Called only for its throw on a disposed atlas, since the map is dereferenced unchecked below.
  regions();
  if (!mAtlasTexture) throw NullReferenceError("the atlas has no texture");
  (*mSubTextures)[name] = std::make_shared<platform::SubTexture>(mAtlasTexture, region, false, frame, rotated);
  mSubTextureNames.reset();
}

void TextureAtlas::removeRegion(const std::string& name) {
  regions();
  auto it = mSubTextures->find(name);
  if (it != mSubTextures->end()) {
    // Disposed before the entry goes, so anyone still holding this sub-texture holds a disposed
    // one. An unknown name is ignored.
    it->second->dispose();
    mSubTextures->erase(it);
  }
  mSubTextureNames.reset();
}

bool TextureAtlas::parseBool(const std::string& text) { return lower(text) == "true"; }

}  // namespace tarvine
