/*
 * Replaces the facings that an atlas describes and keeps the others, working on new part records.
 */
#include "engine/model/FacingMerge.h"

#include <algorithm>
#include <set>

namespace tarvine {

std::vector<PartInfoRef> FacingMerge::mergedParts(const std::vector<PartInfoRef>& parts,
                                                  const std::string& atlasName,
                                                  const BundleAtlasInfo& atlas) {
  // Atlas angles are unsigned and part degrees signed, hence the cast. If the atlas describes 90,
  // a part with 0, 90 and 180 keeps 0 and 180.
  std::set<int32_t> replaced;
  for (const auto& facing : atlas.facings)
    if (facing) replaced.insert(static_cast<int32_t>(facing->index));
  std::vector<PartInfoRef> merged;
  merged.reserve(parts.size());
  for (const auto& part : parts) {
    if (!part) continue;
    // Alias, label and the remaining facings are all that is carried over; a part left without
    // facings still stays in the list.
    auto copy = std::make_shared<PartInfo>();
    copy->alias = part->alias;
    copy->label = part->label;
    for (const auto& facing : part->facings)
      if (facing && !replaced.count(facing->degree)) copy->facings.push_back(facing);
    merged.push_back(std::move(copy));
  }
  atlas.toPartInfos(atlasName, merged);
  return merged;
}

void FacingMerge::apply(BundleInfo& bundle, const std::string& atlasName, const BundleAtlasInfo& atlas) {
  // The new list is complete before it is assigned, so a throw leaves the bundle's parts as they
  // were.
  bundle.partInfos = mergedParts(bundle.partInfos, atlasName, atlas);
}

}  // namespace tarvine
