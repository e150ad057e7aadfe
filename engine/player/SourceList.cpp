/*
 * Keeps a film's materials in two lists in the order they were added and reads them out newest
 * first. Entries are unique by id because addBundle looks for an existing one before appending,
 * and they live as long as they have facings. Actions are stored once per add, so an id added
 * twice survives one removeAction; duplicates are dropped only on reading.
 */
#include "engine/player/SourceList.h"

#include <algorithm>

#include "engine/model/NullReferenceError.h"

namespace tarvine {

namespace {

// The values from the last to the first, each once.
std::vector<std::string> lastFirstUnique(const std::vector<std::string>& values) {
  std::vector<std::string> out;
  // Walking backwards makes an id's latest occurrence decide its place: a, b, a, c gives c, a, b.
  for (auto it = values.rbegin(); it != values.rend(); ++it)
    if (std::find(out.begin(), out.end(), *it) == out.end()) out.push_back(*it);
  return out;
}

}  // namespace

void SourceList::addBundle(const std::string& id, int facing) {
  auto vo = getBundleVo(id);
  if (!vo) {
    vo = std::make_shared<BundleSourceVo>(id);
    mBundles.push_back(vo);
  }
  // A known id keeps its old place in the list: adding A, B and then A again still reads out as B,
  // A.
  vo->addFace(facing);
}

void SourceList::removeBundle(const std::string& id, int facing) {
  auto it = std::find_if(mBundles.begin(), mBundles.end(), [&](const auto& vo) { return vo->id() == id; });
  if (it == mBundles.end()) return;
  (*it)->removeFace(facing);
  if ((*it)->isEmpty()) mBundles.erase(it);
}

std::shared_ptr<BundleSourceVo> SourceList::getBundleVo(const std::string& id) const {
  for (const auto& vo : mBundles)
    if (vo->id() == id) return vo;
  return nullptr;
}

// Unlike getBundleVo, an unknown id is an error here, so ask getBundleVo first when the entry may
// be absent.
std::vector<int> SourceList::getBundleFaces(const std::string& id) const {
  auto vo = getBundleVo(id);
  if (!vo) throw NullReferenceError("SourceList: no entry for the material " + id);
  return vo->getFaceArray();
}

std::vector<std::string> SourceList::getBundlesArray() const {
  std::vector<std::string> ids;
  ids.reserve(mBundles.size());
  for (const auto& vo : mBundles) ids.push_back(vo->id());
  return lastFirstUnique(ids);
}

void SourceList::removeAction(const std::string& id) {
  auto it = std::find(mActions.begin(), mActions.end(), id);
  if (it != mActions.end()) mActions.erase(it);
}

std::vector<std::string> SourceList::getActionsArray() const {
  return lastFirstUnique(mActions);
}

// Actions w, r, w with entries A, B give w, r, B, A. The two groups are not compared, so an id
// present in both appears twice.
std::vector<std::string> SourceList::getSources() const {
  std::vector<std::string> out = getActionsArray();
  for (auto it = mBundles.rbegin(); it != mBundles.rend(); ++it) out.push_back((*it)->id());
  return out;
}

void SourceList::dispose() {
  for (const auto& vo : mBundles) vo->dispose();
  mBundles.clear();
  mActions.clear();
}

}  // namespace tarvine
