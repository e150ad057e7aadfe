#pragma once
// A sprite that holds other scene objects, its members, and drives them. It
// keeps two orders: the member order (insertion; used by the phases and by
// lookups by member index) and the display order of the members' display
// objects in its own, which zSort sets from depth: the farthest member
// (largest z) is drawn first, members of equal z keep their member order,
// and members that do not exist keep their place and take no display index.
//
// Phases: update runs preUpdate, update and postUpdate of each existing
// member sprite in turn (re-reading the member count at every step); draw
// draws every member sprite, existing or not (one that does not exist hides
// its display object), then the group itself; finality and isPlaying look at
// existing members only. Only sprites get a place in the display list; a
// member that is not a sprite takes the group's script context instead.
// Index -1 stands for "at the end" when inserting or moving and for "the
// last one" in lookups.

#include <memory>
#include <vector>

#include "engine/rig/MxSprite.h"

namespace tarvine {

class MxGroup : public MxSprite {
  PLATFORM_OBJECT(MxGroup)
 public:
  explicit MxGroup(Key key, uint32_t maxSize = 0);
  ~MxGroup() override;

  void reset() override;
  void destroy(bool flag = false) override;
  void update(double passedTime) override;
  void draw(double passedTime) override;
  bool isPlaying() const override;
  void finality() override;
  int getChildIndex(const MxSprite* child) const override;
  void setChildIndex(MxSprite* child, int index) override;
  void updateSizeChanged() override;

  virtual std::shared_ptr<MxSprite> getChildByIndex(int index) const;
  virtual std::shared_ptr<MxSprite> getChildByIndexInMember(int index) const;
  virtual MxObjectRef getChildByAlias(const Text& alias) const;
  virtual MxObjectRef removeChildByAlias(const Text& alias, bool dispose = false);
  virtual void zSort();
  // Throws std::out_of_range "Invalid insert index!" for an index outside 0..length.
  virtual MxObjectRef addChildAt(const MxObjectRef& object, int index);
  virtual MxObjectRef addChild(const MxObjectRef& object);
  virtual MxObjectRef removeChild(const MxObjectRef& object, bool dispose = false);
  virtual void removeAll(bool dispose = false);
  virtual MxObjectRef replace(const MxObjectRef& oldObject, const MxObjectRef& newObject);
  virtual void updateDisplayList() {}
  const std::shared_ptr<MxSprite>& selected() const { return _selected; }
  virtual void setSelected(const std::shared_ptr<MxSprite>& value);
  int length() const { return static_cast<int>(members.size()); }

  std::vector<MxObjectRef> members;
  std::vector<MxObjectRef> zMembers;

 protected:
  int indexOfMember(const MxObject* object) const;

  uint32_t _maxSize;
  std::shared_ptr<MxSprite> _selected;
};

using MxGroupRef = std::shared_ptr<MxGroup>;

}  // namespace tarvine
