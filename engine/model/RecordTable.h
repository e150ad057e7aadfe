#pragma once
// A record's field table: its fields, each said once as a RecordField row,
// and the operations that run over them, so that a record's reflection,
// stored form, copy, merge and interpolation cannot disagree about which
// fields it has. A subclass's table names its base class's table; every
// operation runs the base rows first.
//
// Rows are kept in the order of the stored keys, which is the order the
// writer writes them in. The operations take the record as platform::Object
// and must only be given records of the table's class (or a subclass): the
// rows point at its members.

#include <string>
#include <string_view>
#include <vector>

#include "engine/model/RecordField.h"

namespace tarvine {

class RecordTable {
 public:
  // Which keys the stored form uses: the rows' stored keys, or their names
  // (the plain form of records stored with short keys).
  enum class Keys { Stored, Names };

  // Throws std::logic_error for a row whose rules do not fit its type.
  RecordTable(const char* record, std::vector<RecordField> rows, const RecordTable* base = nullptr);
  RecordTable(const RecordTable&) = delete;
  RecordTable& operator=(const RecordTable&) = delete;

  const char* record() const { return record_; }
  const RecordTable* base() const { return base_; }
  const std::vector<RecordField>& rows() const { return rows_; }
  // The row of that name, here or in a base table; null when there is none.
  const RecordField* find(std::string_view name) const;

  // Fills the record from a stored object, row by row in order; a null or
  // missing object, a missing group object or a missing required list
  // throws NullReferenceError, and the rows read before keep their values.
  void read(platform::Object& record, const platform::Value& obj, Keys keys = Keys::Stored) const;
  // A new plain object with the written rows in order.
  platform::Value write(const platform::Object& record, Keys keys = Keys::Stored) const;
  // Makes to a copy of from as each row's copy rule says.
  void copy(platform::Object& to, const platform::Object& from) const;
  // Takes from other every merged row that does not hold its empty value.
  void merge(platform::Object& to, const platform::Object& other) const;
  // The interpolated number members, for the record's own interpolation.
  const std::vector<double platform::Object::*>& lerped() const { return lerped_; }
  // True when every scalar, text and dynamic-value row is equal (numbers
  // numerically, so not-a-number never is; dynamic values strictly).
  bool equals(const platform::Object& a, const platform::Object& b) const;
  // "name = value" of every shown row in its position, joined by ", ".
  std::string describe(const platform::Object& record) const;
  // The reflection of the table's own rows (the base table's rows belong to
  // the base class's ClassInfo).
  platform::ClassInfo classInfo(std::string name, const platform::ClassInfo* base) const;

  // A row's value as a dynamic value (the reflected getter).
  static platform::Value get(const platform::Object& record, const RecordField& row);
  // Sets a row from a dynamic value with the conversion to its type (the
  // reflected setter).
  static void set(platform::Object& record, const RecordField& row, const platform::Value& v);
  // Whether the row holds its empty value: its fallback (a number, a
  // Boolean, a name), null (a text; also the empty text when flagged).
  static bool isEmpty(const platform::Object& record, const RecordField& row);

 private:
  void readRows(platform::Object& record, const platform::Value& obj, Keys keys) const;
  void writeRows(const platform::Object& record, platform::Value& out, Keys keys) const;

  // The merged rows by type, so that merging (per frame) runs tight loops.
  struct MergedNumber {
    double platform::Object::*member;
    double empty;
  };
  struct MergedText {
    Text platform::Object::*member;
    bool emptyTextIsEmpty;
  };
  struct MergedName {
    std::string platform::Object::*member;
    std::string empty;
  };
  struct MergedFlag {
    bool platform::Object::*member;
    bool empty;
  };

  const char* record_;
  std::vector<RecordField> rows_;
  const RecordTable* base_;
  std::vector<MergedNumber> mergedNumbers_;  // base rows first in each list
  std::vector<MergedText> mergedTexts_;
  std::vector<MergedName> mergedNames_;
  std::vector<MergedFlag> mergedFlags_;
  std::vector<const RecordField*> mergedOthers_;
  std::vector<double platform::Object::*> lerped_;
  std::vector<const RecordField*> shown_;  // in shown order
};

}  // namespace tarvine
