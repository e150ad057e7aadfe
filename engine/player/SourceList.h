#pragma once
// The materials a film needs: characters and props with the facings in which
// they are shown, and the actions they play.

#include <memory>
#include <string>
#include <vector>

#include "engine/player/BundleSourceVo.h"

namespace tarvine {

class SourceList {
 public:
  // Adds the facing to the entry of id, appending a new entry when there is none.
  void addBundle(const std::string& id, int facing);
  // Removes one occurrence of the facing; an entry left without facings is removed.
  void removeBundle(const std::string& id, int facing);
  // The entry with that id, or null.
  std::shared_ptr<BundleSourceVo> getBundleVo(const std::string& id) const;
  // The entry's facings (BundleSourceVo::getFaceArray); throws
  // NullReferenceError when there is no entry for id.
  std::vector<int> getBundleFaces(const std::string& id) const;
  // The entries' ids from the last added to the first, each once.
  std::vector<std::string> getBundlesArray() const;

  // Appends the action id; duplicates stay.
  void addAction(const std::string& id) { mActions.push_back(id); }
  // Removes the first occurrence of the id, if any.
  void removeAction(const std::string& id);
  // The action ids from the last added to the first, each once.
  std::vector<std::string> getActionsArray() const;

  // The action ids (last added first, each once), then the entries' ids
  // (last added first): the materials to load.
  std::vector<std::string> getSources() const;
  // Disposes every entry and empties both lists.
  void dispose();

 private:
  std::vector<std::shared_ptr<BundleSourceVo>> mBundles;
  std::vector<std::string> mActions;
};

}  // namespace tarvine
