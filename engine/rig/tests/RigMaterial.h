#pragma once
// Small character materials made in the test itself: a record with parts,
// facings, cells and slots, a layer table, and one atlas per facing whose
// regions ("<degree>#<cell id>") are painted in a colour per cell, installed
// in an asset store under the names the parts look up.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/model/BundleInfo.h"
#include "engine/model/BundleTextureAtlas.h"
#include "engine/model/Slot.h"
#include "platform/runtime/BitmapData.h"
#include "platform/scene/Texture.h"

namespace rigtest {

struct SlotSpec {
  std::string id;
  uint32_t type;
  double x, y;
};

struct CellSpec {
  std::string id;
  double width, height;
  std::vector<SlotSpec> slots;
  double ox = 0, oy = 0;                          // trim offsets
  double originalWidth = 0, originalHeight = 0;   // 0: width and height plus twice the trim
  bool rotated = false;                           // stored turned a quarter clockwise
  uint32_t color = 0xFF808080;
};

struct PartSpec {
  std::string alias;
  std::vector<CellSpec> cells;       // the first is the default
  std::vector<int> degrees{};        // empty: the material's facings
};

class RigMaterial {
 public:
  explicit RigMaterial(std::string id, std::vector<int> facings = {0, 45, 90, 135, 180})
      : id_(std::move(id)), facings_(std::move(facings)) {}

  RigMaterial& part(PartSpec spec) {
    parts_.push_back(std::move(spec));
    return *this;
  }
  // The layer order of a facing, back to front; by default every facing lists the parts in order.
  RigMaterial& layer(int facing, std::vector<std::string> order) {
    layers_.push_back({facing, std::move(order)});
    return *this;
  }
  RigMaterial& initFacing(int f) {
    initFacing_ = f;
    return *this;
  }
  RigMaterial& initZoom(double z) {
    initZoom_ = z;
    return *this;
  }
  RigMaterial& partRatio(const std::string& alias, double ox, double oy) {
    ratios_.push_back({alias, ox, oy});
    return *this;
  }
  // Regions left out of the atlases ("<degree>#<cell id>").
  RigMaterial& withoutRegion(const std::string& name) {
    missing_.push_back(name);
    return *this;
  }

  static std::string atlasName(const std::string& id, int facing) {
    return id + "_" + std::to_string(facing) + ".atlas";
  }

  tarvine::BundleInfoRef install(tarvine::AssetManager& assets) const {
    auto info = std::make_shared<tarvine::BundleInfo>();
    info->id = id_;
    info->initZoom = initZoom_;
    info->initFacing = initFacing_;
    info->gravity = 5;
    platform::Value layer = platform::Value::array();
    if (layers_.empty()) {
      for (int f : facings_) {
        platform::Value order = platform::Value::array();
        for (const auto& p : parts_) order.push(p.alias);
        layer.push(platform::Value::map({{"facing", f}, {"order", order}}));
      }
    } else {
      for (const auto& [f, aliases] : layers_) {
        platform::Value order = platform::Value::array();
        for (const auto& a : aliases) order.push(a);
        layer.push(platform::Value::map({{"facing", f}, {"order", order}}));
      }
    }
    info->layer = layer;
    for (const auto& r : ratios_) {
      auto ratio = std::make_shared<tarvine::PartRatio>();
      ratio->alias = r.alias;
      ratio->ox = r.ox;
      ratio->oy = r.oy;
      info->partRatios.push_back(ratio);
    }
    for (const auto& p : parts_) {
      auto part = std::make_shared<tarvine::PartInfo>();
      part->alias = p.alias;
      for (int f : p.degrees.empty() ? facings_ : p.degrees) {
        auto facing = std::make_shared<tarvine::FacingInfo>();
        facing->degree = f;
        facing->textureName = atlasName(id_, f);
        facing->defaultIndex = 0;
        for (const auto& c : p.cells) {
          auto cell = std::make_shared<tarvine::PartCellInfo>();
          cell->id = c.id;
          cell->width = c.width;
          cell->height = c.height;
          cell->ox = c.ox;
          cell->oy = c.oy;
          cell->originalWidth = c.originalWidth > 0 ? c.originalWidth : c.width + 2 * c.ox;
          cell->originalHeight = c.originalHeight > 0 ? c.originalHeight : c.height + 2 * c.oy;
          cell->rotated = c.rotated;
          for (const auto& s : c.slots)
            cell->links.push_back(std::make_shared<tarvine::Slot>(s.id, s.type, tarvine::MxPoint(s.x, s.y, 0)));
          facing->cells.push_back(cell);
        }
        part->facings.push_back(facing);
      }
      info->partInfos.push_back(part);
    }
    assets.addBundleInfo(id_, info);
    for (int f : facings_) assets.addBundleTextureAtlas(atlasName(id_, f), atlas(f));
    return info;
  }

 private:
  struct Ratio {
    std::string alias;
    double ox, oy;
  };

  tarvine::BundleTextureAtlasRef atlas(int facing) const {
    const int size = 512;
    auto pixels = platform::BitmapData::create(size, size, true, 0);
    std::vector<std::pair<std::string, platform::Rectangle>> regions;
    double x = 0, y = 0, row = 0;
    for (const auto& p : parts_) {
      auto degrees = p.degrees.empty() ? facings_ : p.degrees;
      if (std::find(degrees.begin(), degrees.end(), facing) == degrees.end()) continue;
      for (const auto& c : p.cells) {
        double w = c.rotated ? c.height : c.width, h = c.rotated ? c.width : c.height;
        if (x + w > size) {
          x = 0;
          y += row + 2;
          row = 0;
        }
        pixels->fillRect(platform::Rectangle(x, y, w, h), c.color);
        std::string name = std::to_string(facing) + "#" + c.id;
        if (std::find(missing_.begin(), missing_.end(), name) == missing_.end())
          regions.push_back({name, platform::Rectangle(x, y, w, h)});
        x += w + 2;
        row = std::max(row, h);
      }
    }
    auto atlas = std::make_shared<tarvine::BundleTextureAtlas>(platform::Texture::fromBitmapData(*pixels), nullptr,
                                                               pixels);
    for (const auto& [name, r] : regions) atlas->addRegion(name, r);
    return atlas;
  }

  std::string id_;
  std::vector<int> facings_;
  std::vector<PartSpec> parts_;
  std::vector<std::pair<int, std::vector<std::string>>> layers_;
  std::vector<Ratio> ratios_;
  std::vector<std::string> missing_;
  int initFacing_ = 0;
  double initZoom_ = 1;
};

// A body with a neck socket at (0.5, 0.5) (100 x 100), a head plugged there
// at (0.5, 0) (40 x 40), a face pasted onto the head's anchor (20 x 10) and
// an arm plugged into a shoulder socket of the body (10 x 60).
inline RigMaterial figure(const std::string& id = "200000000000000000101") {
  using tarvine::Slot;
  RigMaterial m(id);
  m.part({"body",
          {{"1",
            100,
            100,
            {{"neck", Slot::TYPE_SLOTTING, 0.5, 0.5}, {"shoulder", Slot::TYPE_SLOTTING, 0.9, 0.2}},
            0,
            0,
            0,
            0,
            false,
            0xFF3366CC}}});
  m.part({"head",
          {{"h1", 40, 40, {{"neck", Slot::TYPE_KEYWAY, 0.5, 0}}, 0, 0, 0, 0, false, 0xFFF2C9A0},
           {"h2", 40, 40, {{"neck", Slot::TYPE_KEYWAY, 0.5, 0}}, 0, 0, 0, 0, false, 0xFFE0A070}}});
  m.part({"face", {{"f1", 20, 10, {{"#head", Slot::TYPE_PASTE, 0.5, 0.5}}, 0, 0, 0, 0, false, 0xFFE07A7A}}});
  m.part({"arm", {{"a1", 10, 60, {{"shoulder", Slot::TYPE_KEYWAY, 0.5, 0.1}}, 0, 0, 0, 0, false, 0xFF99AACC}}});
  return m;
}

}  // namespace rigtest
