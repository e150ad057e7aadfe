#pragma once
// An ordered list of play-script statements with a cursor and lookups by
// pattern. The list holds the statement objects themselves and may be shared
// with its creator; nothing here copies statements.
//
// A pattern is a statement: another statement matches when, for each of the
// pattern's variable, object, fun and property that is neither null nor
// empty, its field of the same name is equal. Delays and arguments are never
// compared.
//
// Bad indexes and missing statements answer null; removing or inserting
// statements does not move the cursor, which may stand outside the list.

#include <climits>

#include "engine/player/PlayScriptItem.h"

namespace tarvine {

class ScriptItems {
 public:
  // Uses items itself (a new empty list when null); cursor 0.
  explicit ScriptItems(PlayScriptItemListRef items = nullptr);

  // Never null.
  PlayScriptItemListRef items;

  int length() const { return static_cast<int>(items->size()); }
  // Cursor 0; the list is emptied in place.
  void clear();
  // Cursor 0; the list becomes newItems itself (a new empty list when null).
  void reset(PlayScriptItemListRef newItems);

  // Cursor + 1, then the statement there (the cursor moves even past the end).
  PlayScriptItemRef nextItem();
  // Cursor 0, and the statement there.
  PlayScriptItemRef firstItem();
  // Cursor length - 1, and the statement there.
  PlayScriptItemRef lastItem();
  PlayScriptItemRef currentItem() const;
  // Cursor i and the statement there when i is inside the list; else null and no move.
  PlayScriptItemRef goItem(int i);
  PlayScriptItemRef getItemByIndex(int i) const;
  PlayScriptItemRef getfirstItem() const;
  PlayScriptItemRef getlastItem() const;

  // The first match, or null (also for a null pattern).
  PlayScriptItemRef getItem(const PlayScriptItem* pattern) const;
  // The first match with index in [max(0, from), min(length, to)).
  PlayScriptItemRef findItem(const PlayScriptItem* pattern, int from = 0, int to = INT_MAX) const;
  // The first match searching backwards from index from (the last one when
  // from is -1) down to and including to.
  PlayScriptItemRef lastItemOfItem(const PlayScriptItem* pattern, int from = -1, int to = 0) const;
  // A new list of all matches in order; null for a null pattern.
  PlayScriptItemListRef queryItems(const PlayScriptItem* pattern) const;

  // Inserts item before the statement at i (0 <= i < length) and answers it; else null.
  PlayScriptItemRef insertItem(int i, PlayScriptItemRef item);
  PlayScriptItemRef appendItem(PlayScriptItemRef item);
  // Appends other's statements first..last inclusive (last -1: other's last
  // index); nothing when last < first. Throws std::out_of_range for indexes
  // outside other.
  void appendScriptItems(const ScriptItems& other, int first, int last);
  // Replaces the statement at i and answers item; null when i is outside.
  PlayScriptItemRef changeItem(int i, PlayScriptItemRef item);
  // Removes and answers the statement at i; null when i is outside.
  PlayScriptItemRef deleteItemByIndex(int i);
  // Removes the first occurrence of this very object; null when absent.
  PlayScriptItemRef deleteItem(const PlayScriptItemRef& item);
  // Removes every match and answers them; throws NullReferenceError for a null pattern.
  PlayScriptItemListRef deleteItems(const PlayScriptItem* pattern);

  // Whether item matches pattern.
  static bool matches(const PlayScriptItem& item, const PlayScriptItem& pattern);

  int cursor() const { return _p; }

 private:
  bool inside(int i) const { return i >= 0 && i < length(); }

  int _p = 0;
};

}  // namespace tarvine
