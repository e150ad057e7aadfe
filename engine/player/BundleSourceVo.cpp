/*
 * Edits and reads one source's list of facings, which keeps repeats in storage and folds them only
 * on reading.
 */
#include "engine/player/BundleSourceVo.h"

#include <algorithm>

namespace tarvine {

void BundleSourceVo::removeFace(int facing) {
  auto it = std::find(mFaces.begin(), mFaces.end(), facing);
  if (it != mFaces.end()) mFaces.erase(it);
}

std::vector<int> BundleSourceVo::getFaceArray() const {
  std::vector<int> out;
  // Held 1, 2, 1 reads as 1, 2.
  for (auto it = mFaces.rbegin(); it != mFaces.rend(); ++it)
    if (std::find(out.begin(), out.end(), *it) == out.end()) out.push_back(*it);
  return out;
}

void BundleSourceVo::dispose() {
  mId.clear();
  mFaces.clear();
  mFaces.shrink_to_fit();
}

}  // namespace tarvine
