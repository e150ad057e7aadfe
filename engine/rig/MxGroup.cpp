/*
 * Keeps a list of members beside the display container's children. Sprites are entered in both,
 * other objects only in members. The frame phases walk members in their own order and then run the
 * sprite's base step, while zSort rearranges only the display children. Adding and removing must
 * therefore go through the methods here, or the two lists drift apart.
 */
#include "engine/rig/MxGroup.h"

#include <stdexcept>

#include "platform/core/MethodBind.h"
#include "platform/scene/DisplayObjectContainer.h"

namespace tarvine {

using platform::Value;

namespace {
bool existingSprite(const MxObjectRef& o) {
  return o && o->asSprite() && o->exists();
}
}  // namespace

const platform::ClassInfo& MxGroup::staticClassInfo() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<MxGroup>("MxGroup", &MxSprite::staticClassInfo())
          .custom("length", [](const MxGroup& g) { return Value(g.length()); })
          .custom(
              "selected",
              [](const MxGroup& g) { return g.selected() ? Value(g.selected()) : Value(nullptr); },
              [](MxGroup& g, const Value& v) { g.setSelected(v.as<MxSprite>()); })
          .method("zSort", platform::bindMethod(&MxGroup::zSort))
          .method("getChildByAlias", platform::bindMethod(&MxGroup::getChildByAlias))
          .build();
  return info;
}

MxGroup::MxGroup(Key key, uint32_t maxSize) : MxSprite(key), _maxSize(maxSize) {}
MxGroup::~MxGroup() = default;

// Compares by identity, not by alias, and gives -1 for an object that is not a member.
int MxGroup::indexOfMember(const MxObject* object) const {
  for (size_t i = 0; i < members.size(); ++i)
    if (members[i].get() == object) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------- membership

MxObjectRef MxGroup::addChildAt(const MxObjectRef& object, int index) {
  if (!object) return nullptr;
  sizeChanged = true;
  int count = length();
  if (index == -1) index = count;
  // An index equal to the count appends: with 3 members 0 to 3 are accepted and 4 throws.
  if (index < 0 || index > count) throw std::out_of_range("Invalid insert index!");
  // An object that is already a member keeps its place; the requested index is not applied.
  if (indexOfMember(object.get()) >= 0) return object;
  members.insert(members.begin() + index, object);
  if (MxSprite* sprite = object->asSprite()) {
    try {
      addChildAtAA(sprite->self(), index);
    } catch (...) {
      // Takes the entry out again when the display side refuses the sprite, so members never lists
      // a child that failed to be added.
      members.erase(members.begin() + index);
      throw;
    }
  } else {
    // An object that is no sprite has no place in the display list and only receives the group's
    // context.
    object->setContext(context());
  }
  return object;
}

MxObjectRef MxGroup::addChild(const MxObjectRef& object) {
  if (!object) return nullptr;
  return addChildAt(object, -1);
}

MxObjectRef MxGroup::removeChild(const MxObjectRef& object, bool dispose) {
  int index = object ? indexOfMember(object.get()) : -1;
  if (index < 0) return nullptr;
  members.erase(members.begin() + index);
  if (MxSprite* sprite = object->asSprite()) removeChildAA(sprite->self(), dispose);
  return object;
}

MxObjectRef MxGroup::removeChildByAlias(const Text& alias, bool dispose) {
  // A local reference is needed here: removeChild takes its argument by reference and still uses
  // it after erasing the entry from members.
  MxObjectRef member = getChildByAlias(alias);
  return member ? removeChild(member, dispose) : nullptr;
}

void MxGroup::removeAll(bool dispose) {
  // The selection is a shared pointer and would otherwise keep a removed sprite alive.
  _selected.reset();
  size_t count = members.size();
  for (size_t i = 0; i < count; ++i)
    if (MxSprite* sprite = members[i]->asSprite()) sprite->setParent(nullptr);
  members.clear();
  container().removeChildren(0, -1, dispose);
}

MxObjectRef MxGroup::replace(const MxObjectRef& oldObject, const MxObjectRef& newObject) {
  int index = oldObject ? indexOfMember(oldObject.get()) : -1;
  if (index < 0) return nullptr;
  members[index] = newObject;
  return newObject;
}

void MxGroup::setSelected(const std::shared_ptr<MxSprite>& value) {
  if (_selected != value) _selected = value;
}

// ---------------------------------------------------------------- lookups

MxObjectRef MxGroup::getChildByAlias(const Text& alias) const {
  for (const auto& m : members)
    if (m && m->alias() == alias) return m;
  return nullptr;
}

std::shared_ptr<MxSprite> MxGroup::getChildByIndexInMember(int index) const {
  // -1 means the last member: 2 in a group of 3. In an empty group it stays -1 and the result is
  // null, as it is for a member that is no sprite.
  if (index == -1) index = length() - 1;
  if (index < 0 || index >= length()) return nullptr;
  MxSprite* sprite = members[index]->asSprite();
  return sprite ? sprite->self() : nullptr;
}

std::shared_ptr<MxSprite> MxGroup::getChildByIndex(int index) const {
  const platform::DisplayObjectContainer& c = container();
  if (index == -1) index = length() - 1;
  if (index < 0 || index >= c.numChildren()) return nullptr;
  // The index counts display children, whose order zSort may have changed, so the shown object is
  // traced back to the member that owns it.
  const platform::DisplayObject* shown = c.getChildAt(index).get();
  for (const auto& m : members)
    if (MxSprite* sprite = m->asSprite(); sprite && sprite->display().get() == shown) return sprite->self();
  return nullptr;
}

int MxGroup::getChildIndex(const MxSprite* child) const {
  if (!child) return -1;
  return MxSprite::getChildIndex(child);
}

void MxGroup::setChildIndex(MxSprite* child, int index) {
  if (!child) return;
  if (index == -1) index = length();
  MxSprite::setChildIndex(child, index);
}

// ---------------------------------------------------------------- depth order

void MxGroup::zSort() {
  // Sorts a copy, so the order in which members are updated and drawn stays as it was.
  zMembers.clear();
  zMembers.insert(zMembers.end(), members.begin(), members.end());
  size_t n = zMembers.size();
  // Bubble sort with the largest z, the farthest from the camera, first: sprites at z 0, 5, 2 end
  // as 5, 2, 0 and get the child indices 0, 1, 2. The strict comparison leaves equal depths in
  // member order. An empty group never enters the loop, so n - 1 cannot wrap.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = n - 1; j > i; --j) {
      const MxObjectRef& a = zMembers[j - 1];
      const MxObjectRef& b = zMembers[j];
      if (existingSprite(a) && existingSprite(b) && a->z() < b->z()) std::swap(zMembers[j - 1], zMembers[j]);
    }
  int counter = 0;
  for (const auto& m : zMembers)
    if (existingSprite(m)) setChildIndex(m->asSprite(), counter++);
}

// ---------------------------------------------------------------- phases

void MxGroup::update(double passedTime) {
  for (size_t i = 0; i < members.size(); ++i) {
    // The copied reference keeps the member alive through its three steps, and the size is read
    // again each round, so a member may leave the group during its own update.
    MxObjectRef member = members[i];
    if (!existingSprite(member)) continue;
    member->preUpdate(passedTime);
    member->update(passedTime);
    member->postUpdate(passedTime);
  }
  MxSprite::update(passedTime);
}

void MxGroup::draw(double passedTime) {
  for (size_t i = 0; i < members.size(); ++i) {
    MxObjectRef member = members[i];
    // exists() is not asked here, so a sprite that update passes over still gets its draw call.
    if (member && member->asSprite()) member->draw(passedTime);
  }
  MxSprite::draw(passedTime);
}

void MxGroup::finality() {
  for (size_t i = 0; i < members.size(); ++i) {
    MxObjectRef member = members[i];
    // Unlike update, this also reaches members that are not sprites.
    if (member && member->exists()) member->finality();
  }
  MxSprite::finality();
}

bool MxGroup::isPlaying() const {
  for (const auto& m : members)
    if (m && m->exists() && m->isPlaying()) return true;
  return false;
}

void MxGroup::reset() {
  MxSprite::reset();
  zMembers.clear();
  _selected.reset();
  // Members stay in the group; only the sprites among them are reset.
  for (size_t i = 0; i < members.size(); ++i)
    if (MxSprite* sprite = members[i]->asSprite()) sprite->reset();
}

void MxGroup::destroy(bool flag) {
  setSelected(nullptr);
  // Members get false whatever the flag says; the flag reaches only the group's own base destroy.
  for (size_t i = 0; i < members.size(); ++i) members[i]->destroy(false);
  members.clear();
  MxSprite::destroy(flag);
}

void MxGroup::updateSizeChanged() {
  MxSprite::updateSizeChanged();
  // MxBundle overrides this call with an empty body, so there only the base step has an effect.
  updateDisplayList();
}

}  // namespace tarvine
