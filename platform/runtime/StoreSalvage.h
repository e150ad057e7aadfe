#pragma once
// Reads what can still be read from a damaged store database (the
// "entries" table of SharedObject, and the earlier one-row-per-member table
// "members"), before the damaged file is moved aside. A damaged page ends a
// scan where it lies, so the rows are looked for several ways: the members
// asked for first by a direct look-up of each, then the whole table in key
// order forwards and backwards, in row order forwards and backwards, and in
// row order again from past each place where a scan stopped. Every way
// that fails is only given up; nothing is written to the damaged file.
//
// rows() holds every row found once, the rows of the first members before
// the others. keys() holds every row key seen, also where only the key
// (from the key index) could be read and its value could not: a key without
// a row is an entry known lost. Read once, at construction.

#include <map>
#include <string>
#include <tuple>
#include <vector>

struct sqlite3;

namespace platform {

class StoreSalvage {
 public:
  struct Row {
    std::string member;
    bool nested = false;
    std::string key;
    std::string value;
  };
  using Key = std::tuple<std::string, bool, std::string>;  // member, nested, key

  StoreSalvage(sqlite3* db, const std::vector<std::string>& firstMembers);

  // First members' rows first, then the others, each group in key order.
  std::vector<Row> rows() const;
  const std::map<Key, std::string>& found() const { return rows_; }
  const std::vector<Key>& keys() const { return keys_; }
  // Rows of the earlier form: member name to stored value.
  const std::map<std::string, std::string>& legacy() const { return legacy_; }

 private:
  void keep(const Key& key, std::string value);
  void seeKey(const Key& key);
  void byRowOrderFrom(long long from);

  sqlite3* db_;
  std::vector<std::string> first_;
  std::map<Key, std::string> rows_;
  std::map<Key, bool> seen_;
  std::vector<Key> keys_;
  std::map<std::string, std::string> legacy_;
};

}  // namespace platform
