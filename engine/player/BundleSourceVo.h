#pragma once
// One character or prop of a film's source list: its material id and the
// facings in which the film shows it.

#include <string>
#include <vector>

namespace tarvine {

class BundleSourceVo {
 public:
  explicit BundleSourceVo(std::string id) : mId(std::move(id)) {}

  const std::string& id() const { return mId; }
  // Appends the facing; the same facing may be held more than once.
  void addFace(int facing) { mFaces.push_back(facing); }
  // Removes the first occurrence of the facing, if any.
  void removeFace(int facing);
  bool isEmpty() const { return mFaces.empty(); }
  // The facings from the last added to the first, each value once.
  std::vector<int> getFaceArray() const;
  // The id becomes "" and the facings are dropped.
  void dispose();

 private:
  std::string mId;
  std::vector<int> mFaces;
};

}  // namespace tarvine
