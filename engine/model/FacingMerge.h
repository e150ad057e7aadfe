#pragma once
// Merging a facing atlas into the character record it belongs to.
//
// A character's part records come from its facing atlases, which arrive one
// by one after the record itself. apply() is the one place where a stored
// BundleInfo changes after it was read: it replaces the record's part list
// with mergedParts(), which builds a new list and leaves every part, facing
// and cell record it was given untouched (a holder of the old list keeps
// seeing the old parts).

#include <string>
#include <vector>

#include "engine/model/BundleAtlasInfo.h"
#include "engine/model/BundleInfo.h"

namespace tarvine {

class FacingMerge {
 public:
  FacingMerge() = delete;

  // The parts with the facings that the atlas describes taken out, then the
  // atlas's own facings merged in (BundleAtlasInfo::toPartInfos, textureName
  // = atlasName). Facings of the character's other atlases stay. Parts are
  // new records; facings and cells that stay are shared with the given list.
  static std::vector<PartInfoRef> mergedParts(const std::vector<PartInfoRef>& parts,
                                              const std::string& atlasName, const BundleAtlasInfo& atlas);
  // bundle.partInfos = mergedParts(bundle.partInfos, atlasName, atlas).
  static void apply(BundleInfo& bundle, const std::string& atlasName, const BundleAtlasInfo& atlas);
};

}  // namespace tarvine
