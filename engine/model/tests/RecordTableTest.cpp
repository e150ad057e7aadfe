// The field tables themselves: each lists every field of its record once,
// every stored field comes back from its own stored form and every copied
// field from a copy, and what a new record holds agrees with the table's
// empty values.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/model/AnimInfo.h"
#include "engine/model/BundleInfo.h"
#include "engine/model/ConfigInfo.h"
#include "engine/model/RecordTable.h"
#include "engine/model/SceneInfo.h"
#include "engine/model/TextureAtlasesInfo.h"

using platform::Object;
using platform::Value;
using tarvine::RecordField;
using tarvine::RecordTable;

namespace {

using Type = RecordField::Type;
using Copy = RecordField::Copy;

struct Subject {
  const char* name;
  const RecordTable& (*table)();
  std::function<std::shared_ptr<Object>()> make;
  size_t rows;   // the fields the record declares, its base class's apart
  bool stored;   // the record has a writer and a reader
};

template <class T>
std::function<std::shared_ptr<Object>()> maker() {
  return [] { return std::make_shared<T>(); };
}

const std::vector<Subject>& subjects() {
  using namespace tarvine;
  static const std::vector<Subject> all = {
      {"AnimFrameInfo", &AnimFrameInfo::fieldTable, maker<AnimFrameInfo>(), 37, true},
      // The hold's target and the bundle's parts are not in their tables.
      {"AnimHoldInfo", &AnimHoldInfo::fieldTable, maker<AnimHoldInfo>(), 12, true},
      {"AnimPartInfo", &AnimPartInfo::fieldTable, maker<AnimPartInfo>(), 2, true},
      {"AnimFacingInfo", &AnimFacingInfo::fieldTable, maker<AnimFacingInfo>(), 3, true},
      {"AnimInfo", &AnimInfo::fieldTable, maker<AnimInfo>(), 16, true},
      {"BundleInfo", &BundleInfo::fieldTable, maker<BundleInfo>(), 11, true},
      {"PartRatio", &PartRatio::fieldTable, maker<PartRatio>(), 5, true},
      {"PartInfo", &PartInfo::fieldTable, maker<PartInfo>(), 3, false},
      {"FacingInfo", &FacingInfo::fieldTable, maker<FacingInfo>(), 5, false},
      {"CellInfo", &CellInfo::fieldTable, maker<CellInfo>(), 11, true},
      {"PartCellInfo", &PartCellInfo::fieldTable, maker<PartCellInfo>(), 1, true},
      {"SceneInfo", &SceneInfo::fieldTable, maker<SceneInfo>(), 8, true},
      {"TextureAtlasesInfo", &TextureAtlasesInfo::fieldTable, maker<TextureAtlasesInfo>(), 2, true},
      {"BundleAtlasInfo", &BundleAtlasInfo::fieldTable, maker<BundleAtlasInfo>(), 2, true},
      {"FacingAtlasInfo", &FacingAtlasInfo::fieldTable, maker<FacingAtlasInfo>(), 2, true},
      {"PartAtlasInfo", &PartAtlasInfo::fieldTable, maker<PartAtlasInfo>(), 3, true},
      {"ConfigInfo", &ConfigInfo::fieldTable, nullptr, 34, false},
  };
  return all;
}

// Every row of a table, its base table's first.
std::vector<const RecordField*> allRows(const RecordTable& table) {
  std::vector<const RecordField*> rows;
  if (table.base()) rows = allRows(*table.base());
  for (const auto& f : table.rows()) rows.push_back(&f);
  return rows;
}

// Rows the generic round trips can set: scalars, texts and dynamic values.
bool settable(const RecordField& f) { return f.type != Type::Records && f.type != Type::Custom; }

// A value of the row's type that differs from its empty value and from the
// other rows' samples, of the kind its reader takes.
Value sample(const RecordField& f, int i) {
  const double base = std::isfinite(f.fallback) ? f.fallback : 0;
  switch (f.type) {
    case Type::Number:
      return Value(base + 3.5 + i);
    case Type::Int:
    case Type::Uint:
    case Type::Int64:
      return Value(base + 3 + i);
    case Type::Bool:
      return Value(f.fallback == 0);
    case Type::Text:
    case Type::Name:
      return Value("t" + std::to_string(i));
    case Type::Value:
      if (f.read == RecordField::Read::Plain) return Value::map({{"k", i}});
      return Value::array({Value(i), Value("e")});
    default:
      return Value();
  }
}

std::shared_ptr<Object> filled(const Subject& s) {
  auto record = s.make();
  int i = 0;
  for (const RecordField* f : allRows(s.table()))
    if (settable(*f)) RecordTable::set(*record, *f, sample(*f, i++));
  return record;
}

std::string shown(const Object& record, const RecordField& f) { return RecordTable::get(record, f).toJson(); }

}  // namespace

TEST(RecordTableTest, EveryTableListsEachFieldOnceAndReflectsIt) {
  tarvine::ConfigInfo::resetInstance();
  for (const auto& s : subjects()) {
    SCOPED_TRACE(s.name);
    const RecordTable& table = s.table();
    EXPECT_STREQ(table.record(), s.name);
    EXPECT_EQ(table.rows().size(), s.rows);
    std::set<std::string> names, keys;
    for (const RecordField* f : allRows(table)) {
      EXPECT_TRUE(names.insert(f->name).second) << "name " << f->name << " twice";
      if (f->stored()) {
        std::string key = std::string(f->group ? f->group : "") + "/" + f->storedKey;
        EXPECT_TRUE(keys.insert(key).second) << "key " << key << " twice";
      }
    }
    // The class's reflection is built from the same rows.
    const platform::ClassInfo& info =
        s.make ? s.make()->classInfo() : tarvine::ConfigInfo::instance()->classInfo();
    for (const RecordField* f : allRows(table)) {
      bool reflected = !f->has(RecordField::kHidden) && f->type != Type::Records;
      EXPECT_EQ(info.findProperty(f->name) != nullptr, reflected) << f->name;
    }
  }
  tarvine::ConfigInfo::resetInstance();
}

// What a new record holds is its rows' empty value wherever a row is left out
// of the stored form or merged while empty: a new key frame writes nothing but
// its length and tween, and merging one changes nothing.
TEST(RecordTableTest, NewRecordsHoldTheEmptyValuesOfTheirRows) {
  for (const auto& s : subjects()) {
    if (!s.make) continue;
    SCOPED_TRACE(s.name);
    auto fresh = s.make();
    for (const RecordField* f : allRows(s.table())) {
      if (f->write == RecordField::Write::UnlessEmpty || f->has(RecordField::kMerged)) {
        EXPECT_TRUE(RecordTable::isEmpty(*fresh, *f)) << f->name << " = " << shown(*fresh, *f);
      }
    }
  }
}

TEST(RecordTableTest, EveryStoredFieldComesBackFromItsStoredForm) {
  for (const auto& s : subjects()) {
    if (!s.stored) continue;
    SCOPED_TRACE(s.name);
    const RecordTable& table = s.table();
    auto record = filled(s);
    for (auto keys : {RecordTable::Keys::Stored, RecordTable::Keys::Names}) {
      if (keys == RecordTable::Keys::Names && std::string(s.name) != "AnimHoldInfo") continue;
      std::string text = table.write(*record, keys).toJson();
      auto back = s.make();
      table.read(*back, Value::fromJson(text), keys);
      EXPECT_EQ(table.write(*back, keys).toJson(), text);
      for (const RecordField* f : allRows(table)) {
        if (settable(*f) && f->stored()) {
          EXPECT_EQ(shown(*back, *f), shown(*record, *f)) << f->name << " in " << text;
        }
      }
    }
  }
}

TEST(RecordTableTest, EveryCopiedFieldComesBackFromACopy) {
  for (const auto& s : subjects()) {
    if (!s.make) continue;
    SCOPED_TRACE(s.name);
    const RecordTable& table = s.table();
    auto record = filled(s);
    auto copy = s.make();
    table.copy(*copy, *record);
    for (const RecordField* f : allRows(table)) {
      if (!settable(*f) || f->copy == Copy::None) continue;
      EXPECT_EQ(shown(*copy, *f), shown(*record, *f)) << f->name;
      if (f->copy == Copy::Elements) {  // an array of its own holding the same elements
        EXPECT_FALSE(RecordTable::get(*copy, *f).sameReference(RecordTable::get(*record, *f))) << f->name;
      }
    }
  }
}

// toString lists the fields in this order, all but the key's length.
TEST(RecordTableTest, KeyFramesDescribeTheirFieldsInTheirOwnOrder) {
  const std::vector<std::string> order = {
      "facing", "cell", "tweenType", "rotate", "slot", "ax", "ay", "bx", "by", "cx", "cy", "dx", "dy",
      "sx", "sy", "sxa", "sya", "sound", "centerx", "centery", "chamferX", "chamferY", "ox", "oy", "oz",
      "oo", "x", "y", "z", "front", "peg", "alpha", "transition", "mask", "effects", "visible"};
  std::string text = tarvine::AnimFrameInfo().toString();
  std::vector<std::string> labels;
  for (size_t at = 0; at < text.size();) {
    size_t eq = text.find(" = ", at);
    ASSERT_NE(eq, std::string::npos);
    labels.push_back(text.substr(at, eq - at));
    size_t next = text.find(", ", eq);
    at = next == std::string::npos ? text.size() : next + 2;
  }
  EXPECT_EQ(labels, order);
}

// The interpolated and merged fields are the ones the key frame's algorithms name.
TEST(RecordTableTest, KeyFramesInterpolateAndMergeTheirOwnFields) {
  using tarvine::AnimFrameInfo;
  const RecordTable& table = AnimFrameInfo::fieldTable();
  std::set<std::string> lerped, merged;
  for (const auto& f : table.rows()) {
    if (f.has(RecordField::kLerp)) lerped.insert(f.name);
    if (f.has(RecordField::kMerged)) merged.insert(f.name);
  }
  EXPECT_EQ(lerped, (std::set<std::string>{"x", "y", "z", "ax", "ay", "bx", "by", "cx", "cy", "dx", "dy", "sx",
                                           "sy", "sxa", "sya", "ox", "oy", "oz", "oo", "alpha"}));
  EXPECT_EQ(table.lerped().size(), lerped.size());
  EXPECT_EQ(merged.size(), 36u);
  EXPECT_FALSE(merged.count("duration"));
}

// Rows whose rules do not fit their type are refused when the table is made.
TEST(RecordTableTest, MisdeclaredRowsAreRefused) {
  using tarvine::AnimFrameInfo;
  using tarvine::BundleInfo;
  std::vector<std::pair<const char*, RecordField>> wrong;
  wrong.emplace_back("list rule on a number", RecordField::field("x", &AnimFrameInfo::x).append());
  wrong.emplace_back("element copy of a text", RecordField::field("cell", &AnimFrameInfo::cell).elements());
  wrong.emplace_back("interpolated text", RecordField::field("cell", &AnimFrameInfo::cell).lerp());
  wrong.emplace_back("custom read without hook", RecordField::field("x", &AnimFrameInfo::x).readWith(nullptr));
  wrong.emplace_back("merged list", RecordField::records("partRatios", &BundleInfo::partRatios,
                                                         &tarvine::PartRatio::copyJSON).merged());
  for (const auto& [what, row] : wrong) EXPECT_THROW(RecordTable("Wrong", {row}), std::logic_error) << what;
  EXPECT_NO_THROW(RecordTable("Right", {RecordField::field("holds", &BundleInfo::holds).append().elements()}));
}
