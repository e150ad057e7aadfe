/*
 * Keeps a shared list of script items and a cursor, _p, and offers walking, searching by pattern
 * and editing on top of them. The walking methods move _p and then read through the same bounds
 * check as the index getters, so running off either end gives null. Searches, and the bulk delete
 * built on them, compare items with a pattern through matches(). Inserting, appending and deleting
 * leave _p as it is, so after a change before the cursor it may point at a different item.
 */
#include "engine/player/ScriptItems.h"

#include <algorithm>
#include <stdexcept>

#include "engine/model/NullReferenceError.h"

namespace tarvine {

namespace {

// A pattern field that is absent or empty accepts anything. A field with text must be equal, so an
// item lacking that field does not match.
bool fieldMatches(const std::optional<std::string>& field, const std::optional<std::string>& wanted) {
  return !wanted || wanted->empty() || field == wanted;
}

}  // namespace

// A given list is shared, not copied, so edits here show up for its other holders. Null is
// replaced by a new list, since the methods dereference items unchecked.
ScriptItems::ScriptItems(PlayScriptItemListRef list)
    : items(list ? std::move(list) : std::make_shared<PlayScriptItemList>()) {}

void ScriptItems::clear() {
  _p = 0;
  items->clear();
}

// Switches to another list and leaves the old one untouched, whereas clear() empties the list that
// others may also hold.
void ScriptItems::reset(PlayScriptItemListRef newItems) {
  _p = 0;
  items = newItems ? std::move(newItems) : std::make_shared<PlayScriptItemList>();
}

PlayScriptItemRef ScriptItems::nextItem() {
  ++_p;
  return currentItem();
}

PlayScriptItemRef ScriptItems::firstItem() {
  _p = 0;
  return currentItem();
}

// On an empty list _p becomes -1 and the result is null; a following nextItem() then starts at
// index 0.
PlayScriptItemRef ScriptItems::lastItem() {
  _p = length() - 1;
  return currentItem();
}

PlayScriptItemRef ScriptItems::currentItem() const {
  return getItemByIndex(_p);
}

// A refused index leaves the cursor where it was, unlike nextItem(), which advances even past the
// end.
PlayScriptItemRef ScriptItems::goItem(int i) {
  if (!inside(i)) return nullptr;
  _p = i;
  return (*items)[i];
}

PlayScriptItemRef ScriptItems::getItemByIndex(int i) const {
  return inside(i) ? (*items)[i] : nullptr;
}

PlayScriptItemRef ScriptItems::getfirstItem() const {
  return getItemByIndex(0);
}

PlayScriptItemRef ScriptItems::getlastItem() const {
  return getItemByIndex(length() - 1);
}

bool ScriptItems::matches(const PlayScriptItem& item, const PlayScriptItem& pattern) {
  return fieldMatches(item.variable, pattern.variable) && fieldMatches(item.object, pattern.object) &&
         fieldMatches(item.fun, pattern.fun) && fieldMatches(item.property, pattern.property);
}

PlayScriptItemRef ScriptItems::getItem(const PlayScriptItem* pattern) const {
  return findItem(pattern, 0, length());
}

// The range is half open: from is included, to is not. Both are clamped to the list, and null
// entries are skipped.
PlayScriptItemRef ScriptItems::findItem(const PlayScriptItem* pattern, int from, int to) const {
  if (!pattern) return nullptr;
  for (int i = std::max(0, from), end = std::min(length(), to); i < end; ++i)
    if ((*items)[i] && matches(*(*items)[i], *pattern)) return (*items)[i];
  return nullptr;
}

PlayScriptItemRef ScriptItems::lastItemOfItem(const PlayScriptItem* pattern, int from, int to) const {
  if (!pattern) return nullptr;
  // Here -1 means the last item, and to is included, unlike in findItem(). With 5 items, from -1
  // and to 2, the indexes 4, 3 and 2 are tried. An empty list starts at -1 and the loop does not
  // run.
  int start = from == -1 ? length() - 1 : std::min(from, length() - 1);
  for (int i = start; i >= std::max(0, to); --i)
    if ((*items)[i] && matches(*(*items)[i], *pattern)) return (*items)[i];
  return nullptr;
}

PlayScriptItemListRef ScriptItems::queryItems(const PlayScriptItem* pattern) const {
  if (!pattern) return nullptr;
  auto out = std::make_shared<PlayScriptItemList>();
  for (const auto& item : *items)
    if (item && matches(*item, *pattern)) out->push_back(item);
  return out;
}

PlayScriptItemRef ScriptItems::insertItem(int i, PlayScriptItemRef item) {
  if (!inside(i)) return nullptr;
  items->insert(items->begin() + i, item);
  return item;
}

PlayScriptItemRef ScriptItems::appendItem(PlayScriptItemRef item) {
  items->push_back(item);
  return item;
}

void ScriptItems::appendScriptItems(const ScriptItems& other, int first, int last) {
  if (last == -1) last = other.length() - 1;
  // This test comes before the range check so that appending an empty list with first 0 does
  // nothing: last becomes -1 and the call returns instead of throwing.
  if (last < first) return;
  if (first < 0 || last >= other.length()) throw std::out_of_range("ScriptItems: index out of range");
  // Copy the range first: other may be this list.
  PlayScriptItemList range(other.items->begin() + first, other.items->begin() + last + 1);
  items->insert(items->end(), range.begin(), range.end());
}

PlayScriptItemRef ScriptItems::changeItem(int i, PlayScriptItemRef item) {
  if (!inside(i)) return nullptr;
  (*items)[i] = item;
  return item;
}

PlayScriptItemRef ScriptItems::deleteItemByIndex(int i) {
  if (!inside(i)) return nullptr;
  PlayScriptItemRef removed = (*items)[i];
  items->erase(items->begin() + i);
  return removed;
}

PlayScriptItemRef ScriptItems::deleteItem(const PlayScriptItemRef& item) {
  // Finds the item by pointer, not by content, and removes only its first occurrence.
  auto it = std::find(items->begin(), items->end(), item);
  if (it == items->end()) return nullptr;
  PlayScriptItemRef removed = *it;
  items->erase(it);
  return removed;
}

PlayScriptItemListRef ScriptItems::deleteItems(const PlayScriptItem* pattern) {
  // queryItems() answers null for a null pattern, and the loop below would dereference it.
  if (!pattern) throw NullReferenceError("ScriptItems.deleteItems: null pattern");
  auto found = queryItems(pattern);
  // The loop runs over the separate result list, so erasing from items does not disturb it. An
  // item held twice was found twice and is removed twice. A pattern with no fields set removes
  // every non-null item.
  for (const auto& item : *found) deleteItem(item);
  return found;
}

}  // namespace tarvine
