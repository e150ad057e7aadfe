#pragma once
// The cases every list walked while it can change is checked against: three
// entries "a", "b", "c" are listed; while "b" is called in the first walk it
// changes the list; the calls of that walk and of the next one are compared
// with the row. A list under test says how it lists, unlists and walks.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace reentrancy_test {

// What "b" does to the list while it is called.
enum class Change {
  Unlist,        // the target is removed
  ListNew,       // a new entry "d" is listed
  UnlistRelist,  // the target is removed and the same entry listed again
  OwnerGone,     // the target's owner ends
};

struct Case {
  const char* name;
  Change change;
  const char* target;
  const char* firstWalk;  // names called, in order
  const char* secondWalk;
};

// The owner an entry is bound to.
struct Owner {};

// A list under test.
class WalkedList {
 public:
  virtual ~WalkedList() = default;
  // Makes the entry `name` bound weakly to owner, running call, and lists it.
  virtual void list(const std::string& name, const std::shared_ptr<Owner>& owner,
                    std::function<void()> call) = 0;
  // Lists the entry made earlier under that name again.
  virtual void relist(const std::string& name) = 0;
  virtual void unlist(const std::string& name) = 0;
  virtual void walk() = 0;
};

// Rows for a list walked from the oldest entry to the newest (a, b, c).
inline std::vector<Case> oldestFirstCases() {
  return {
      {"UnlistingOneNotReachedSkipsIt", Change::Unlist, "c", "ab", "ab"},
      {"UnlistingOneAlreadyCalledShowsNextWalk", Change::Unlist, "a", "abc", "bc"},
      {"UnlistingItselfShowsNextWalk", Change::Unlist, "b", "abc", "ac"},
      {"ListingANewOneWaitsForTheNextWalk", Change::ListNew, "d", "abc", "abcd"},
      {"UnlistedAndListedAgainCountsAsNew", Change::UnlistRelist, "c", "ab", "abc"},
      {"AnOwnerGoneIsDroppedUnrun", Change::OwnerGone, "c", "ab", "ab"},
  };
}

// Rows for a list walked from the newest entry to the oldest (c, b, a).
inline std::vector<Case> newestFirstCases() {
  return {
      {"UnlistingOneNotReachedSkipsIt", Change::Unlist, "a", "cb", "cb"},
      {"UnlistingOneAlreadyCalledShowsNextWalk", Change::Unlist, "c", "cba", "ba"},
      {"UnlistingItselfShowsNextWalk", Change::Unlist, "b", "cba", "ca"},
      {"ListingANewOneWaitsForTheNextWalk", Change::ListNew, "d", "cba", "dcba"},
      {"UnlistedAndListedAgainCountsAsNew", Change::UnlistRelist, "a", "cb", "acb"},
      {"AnOwnerGoneIsDroppedUnrun", Change::OwnerGone, "a", "cb", "cb"},
  };
}

// Runs one row on a fresh list.
inline void check(WalkedList& walked, const Case& row) {
  SCOPED_TRACE(row.name);
  std::string calls;
  std::map<std::string, std::shared_ptr<Owner>> owners;
  bool changed = false;
  std::function<void(const std::string&)> add;
  auto change = [&] {
    const std::string target = row.target;
    switch (row.change) {
      case Change::Unlist:
        walked.unlist(target);
        break;
      case Change::ListNew:
        add(target);
        break;
      case Change::UnlistRelist:
        walked.unlist(target);
        walked.relist(target);
        break;
      case Change::OwnerGone:
        owners[target].reset();
        break;
    }
  };
  add = [&](const std::string& name) {
    owners[name] = std::make_shared<Owner>();
    walked.list(name, owners[name], [&, name] {
      calls += name;
      if (name == "b" && !changed) {
        changed = true;
        change();
      }
    });
  };
  for (const char* name : {"a", "b", "c"}) add(name);
  walked.walk();
  EXPECT_EQ(calls, row.firstWalk);
  calls.clear();
  walked.walk();
  EXPECT_EQ(calls, row.secondWalk);
}

}  // namespace reentrancy_test
