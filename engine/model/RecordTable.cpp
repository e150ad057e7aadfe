/*
 * Runs the rows of a field table against a record: reading it from a dynamic value, writing it
 * back, copying, merging, comparing, describing and reflecting it. The constructor checks the rows
 * and gathers the merged, interpolated and shown ones into flat lists that already include the
 * base table's. Merging and describing use those lists alone, while reading, writing, copying and
 * comparing run the base table first and then their own rows. Member pointers are applied without
 * a type check, so a table must only be given records of its own class or of one derived from it.
 */
#include "engine/model/RecordTable.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/model/NullReferenceError.h"

namespace tarvine {

using platform::Object;
using platform::Value;
using Type = RecordField::Type;
using Read = RecordField::Read;
using Write = RecordField::Write;
using Copy = RecordField::Copy;

namespace {

int64_t toInt64(const Value& v) {
  double d = v.toNumber();
  if (!std::isfinite(d)) return 0;
  if (d >= 9.2e18) return INT64_MAX;
  if (d <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(std::trunc(d));
}

std::string fallbackName(const RecordField& f) { return f.fallbackText ? f.fallbackText : ""; }

bool integralIn(const Value& v, double low, double high) {
  if (!JsonField::isIntegral(v)) return false;
  double d = v.toNumber();
  return d >= low && d <= high;
}

// An existing array is emptied in place, so whoever shares it sees the change; otherwise the value
// is replaced by a new array.
Value& ownArray(Value& list) {
  if (list.isArray())
    list.list()->clear();
  else
    list = Value::array();
  return list;
}

void readList(Object& r, const RecordField& f, const Value& v) {
  if (f.read == Read::Require && !v.isArray())
    throw NullReferenceError("\"" + std::string(f.storedKey ? f.storedKey : f.name) + "\" is not a list");
  // Under Append and Replace, a value that is no array leaves the member untouched; Replace does
  // not empty it either.
  if (!v.isArray()) return;
  if (f.type == Type::Records) {
    // The read hook only appends, so the old records have to go first.
    if (f.read == Read::Replace) f.clearHook(r);
    f.readHook(r, v);
    return;
  }
  Value& list = r.*f.member.value;
  if (f.read == Read::Replace)
    ownArray(list);
  else if (!list.isArray())
    list = Value::array();
  JsonField::appendAll(list, v);
}

// Whether a stored value is of the row's own kind, for Read::Exact.
bool ofKind(const RecordField& f, const Value& v) {
  // Kinds are not converted here: for an Int row the text "5" is refused and the fallback is used,
  // where Plain would convert it.
  switch (f.type) {
    case Type::Number: return v.isNumber();
    case Type::Int: return integralIn(v, INT32_MIN, INT32_MAX);
    case Type::Uint: return integralIn(v, 0, UINT32_MAX);
    case Type::Int64: return integralIn(v, -9.2e18, 9.2e18);
    case Type::Bool: return v.isBool();
    case Type::Text:
    case Type::Name: return v.isString();
    case Type::Value: return !v.isUndefined();
    case Type::Records:
    case Type::Custom: return false;
  }
  return false;
}

void readValue(Object& r, const RecordField& f, const Value& v) {
  const Read rule = f.read;
  if (rule == Read::Custom) return f.readHook(r, v);
  if (rule == Read::Append || rule == Read::Replace || rule == Read::Require || f.type == Type::Records)
    return readList(r, f, v);
  // Tested before the row's rule, so a missing Boolean reads as true whatever the fallback. A
  // stored false still goes through the rule below.
  if (f.type == Type::Bool && f.has(RecordField::kMissingTrue) && v.isNullish()) {
    r.*f.member.flag = true;
    return;
  }
  // Plain takes every value (converted); the other rules take it or fall back.
  bool take = rule == Read::Truthy ? v.truthy() : rule == Read::Exact ? ofKind(f, v) : true;
  switch (f.type) {
    case Type::Number: r.*f.member.number = take ? v.toNumber() : f.fallback; break;
    case Type::Int: r.*f.member.int32 = take ? v.toInt32() : static_cast<int32_t>(f.fallback); break;
    case Type::Uint: r.*f.member.uint32 = take ? v.toUint32() : static_cast<uint32_t>(f.fallback); break;
    case Type::Int64: r.*f.member.int64 = take ? toInt64(v) : static_cast<int64_t>(f.fallback); break;
    case Type::Bool: r.*f.member.flag = take ? v.truthy() : f.fallback != 0; break;
    case Type::Text:
      // A null is accepted by Plain but has no text of its own, so it ends in the fallback branch
      // too: fallbackText if the row has one, else null.
      if (take && !v.isNullish())
        r.*f.member.text = v.toString();
      else
        r.*f.member.text = f.fallbackText ? Text(f.fallbackText) : std::nullopt;
      break;
    case Type::Name:
      r.*f.member.name = take && !v.isNullish() ? v.toString() : fallbackName(f);
      break;
    // An undefined value is stored as null, so a read never leaves the member undefined.
    case Type::Value: r.*f.member.value = take && !v.isUndefined() ? v : Value(nullptr); break;
    case Type::Records:
    case Type::Custom: break;
  }
}

// Shared by copy and merge. For a dynamic value both records then hold the same array or object,
// which is what Copy::Elements avoids for the outer array.
void assign(Object& to, const Object& from, const RecordField& f) {
  switch (f.type) {
    case Type::Number: to.*f.member.number = from.*f.member.number; break;
    case Type::Int: to.*f.member.int32 = from.*f.member.int32; break;
    case Type::Uint: to.*f.member.uint32 = from.*f.member.uint32; break;
    case Type::Int64: to.*f.member.int64 = from.*f.member.int64; break;
    case Type::Bool: to.*f.member.flag = from.*f.member.flag; break;
    case Type::Text: to.*f.member.text = from.*f.member.text; break;
    case Type::Name: to.*f.member.name = from.*f.member.name; break;
    case Type::Value: to.*f.member.value = from.*f.member.value; break;
    case Type::Records:
    case Type::Custom:
      if (f.copyHook) f.copyHook(to, from);
      break;
  }
}

// A row whose rules do not fit its type would touch a member as the wrong type.
void check(const char* record, const RecordField& f) {
  const bool list = f.read == Read::Append || f.read == Read::Replace || f.read == Read::Require;
  const char* fault = nullptr;
  if (list && f.type != Type::Value && f.type != Type::Records)
    fault = "a list rule on a field that is no list";
  else if (f.copy == Copy::Elements && f.type != Type::Value)
    fault = "element copy of a field that is no dynamic value";
  else if (f.has(RecordField::kLerp) && f.type != Type::Number)
    fault = "interpolation of a field that is no number";
  else if (f.has(RecordField::kMerged) && (f.type == Type::Records || f.type == Type::Custom))
    fault = "merging a list or custom field";
  else if ((f.read == Read::Custom && !f.readHook) || (f.write == Write::Custom && !f.writeHook) ||
           (f.copy == Copy::Hook && !f.copyHook))
    fault = "a custom rule without its hook";
  else if (f.type == Type::Records && f.stored() && (!f.readHook || (f.write != Write::Never && !f.writeHook)))
    fault = "a record list without reader or writer";
  // Thrown while the table is being built, so a badly combined row shows at the first use of the
  // record's table and not when some record reaches it.
  if (fault) throw std::logic_error(std::string(record) + "." + f.name + ": " + fault);
}

}  // namespace

// Base entries are put into the flat lists first, so own rows are merged after them. mergedOthers_
// and shown_ keep pointers into rows_, and base_ is kept as a pointer, so the rows must not change
// afterwards and the base table must outlive this one.
RecordTable::RecordTable(const char* record, std::vector<RecordField> rows, const RecordTable* base)
    : record_(record), rows_(std::move(rows)), base_(base) {
  if (base_) {
    mergedNumbers_ = base_->mergedNumbers_;
    mergedTexts_ = base_->mergedTexts_;
    mergedNames_ = base_->mergedNames_;
    mergedFlags_ = base_->mergedFlags_;
    mergedOthers_ = base_->mergedOthers_;
    lerped_ = base_->lerped_;
    shown_ = base_->shown_;
  }
  for (const auto& f : rows_) {
    check(record_, f);
    if (f.has(RecordField::kMerged)) {
      switch (f.type) {
        case Type::Number: mergedNumbers_.push_back({f.member.number, f.fallback}); break;
        case Type::Text:
          mergedTexts_.push_back({f.member.text, f.has(RecordField::kEmptyTextIsEmpty)});
          break;
        case Type::Name: mergedNames_.push_back({f.member.name, fallbackName(f)}); break;
        case Type::Bool: mergedFlags_.push_back({f.member.flag, f.fallback != 0}); break;
        // Int, Uint, Int64 and dynamic values end up here, to be merged through isEmpty and
        // assign; check has already refused record lists and custom rows.
        default: mergedOthers_.push_back(&f); break;
      }
    }
    if (f.has(RecordField::kLerp) && f.type == Type::Number) lerped_.push_back(f.member.number);
    if (f.shownAt >= 0) shown_.push_back(&f);
  }
  // Positions are ordered across the whole chain: base rows at 0 and 2 and an own row at 1 come
  // out as 0, 1, 2. On equal positions the base row stays first.
  std::stable_sort(shown_.begin(), shown_.end(),
                   [](const RecordField* a, const RecordField* b) { return a->shownAt < b->shownAt; });
}

// Searches by property name, not by stored key: PartInfo's alias is found as "alias", not as "id".
// Own rows are searched before the base's, so they hide a base row of the same name.
const RecordField* RecordTable::find(std::string_view name) const {
  for (const RecordTable* t = this; t; t = t->base_)
    for (const auto& f : t->rows_)
      if (name == f.name) return &f;
  return nullptr;
}

void RecordTable::read(Object& record, const Value& obj, Keys keys) const {
  // Checked once for the whole chain, under the name of the outermost record; the recursion goes
  // through readRows and does not repeat it.
  JsonField::require(obj, record_);
  readRows(record, obj, keys);
}

void RecordTable::readRows(Object& record, const Value& obj, Keys keys) const {
  if (base_) base_->readRows(record, obj, keys);
  for (const auto& f : rows_) {
    // A row without a stored key is skipped even when reading by plain names.
    if (!f.stored() || f.read == Read::None) continue;
    const char* key = keys == Keys::Names ? f.name : f.storedKey;
    if (!f.group) {
      readValue(record, f, obj.get(key));
      continue;
    }
    Value group = obj.get(f.group);
    // Only the group itself is required. A key missing inside it is handled by the row's read
    // rule, and rows read before the throw keep their new values.
    if (group.isNullish()) throw NullReferenceError("\"" + std::string(f.group) + "\"");
    readValue(record, f, group.get(key));
  }
}

Value RecordTable::write(const Object& record, Keys keys) const {
  Value out = Value::map();
  writeRows(record, out, keys);
  return out;
}

void RecordTable::writeRows(const Object& record, Value& out, Keys keys) const {
  if (base_) base_->writeRows(record, out, keys);
  for (const auto& f : rows_) {
    if (!f.stored() || f.write == Write::Never) continue;
    // Emptiness is judged on the member itself, before any write hook runs.
    if (f.write == Write::UnlessEmpty && isEmpty(record, f)) continue;
    const char* key = keys == Keys::Names ? f.name : f.storedKey;
    Value v = f.write == Write::Custom || f.type == Type::Records ? f.writeHook(record) : get(record, f);
    if (!f.group) {
      out.set(key, std::move(v));
      continue;
    }
    Value group = out.get(f.group);  // shared: filling it fills out
    // The first row written into a group creates its map and later rows join it, so a group whose
    // rows are all left out does not appear in the output.
    if (!group.isMap()) {
      group = Value::map();
      out.set(f.group, group);
    }
    group.set(key, std::move(v));
  }
}

void RecordTable::copy(Object& to, const Object& from) const {
  // Needed because the hooks and the element copy empty the target before they read the source,
  // which would lose the data if both were one record.
  if (&to == &from) return;
  if (base_) base_->copy(to, from);
  for (const auto& f : rows_) {
    switch (f.copy) {
      case Copy::None: break;
      case Copy::Assign: assign(to, from, f); break;
      case Copy::Hook: f.copyHook(to, from); break;
      case Copy::Elements:
        JsonField::appendAll(ownArray(to.*f.member.value), from.*f.member.value);
        break;
    }
  }
}

// Takes from other only what is not empty there. With an empty value of 1, a 1 in other leaves a 2
// in the target alone, while a 3 replaces it. The lists already hold the base's rows, so there is
// no recursion.
void RecordTable::merge(Object& to, const Object& other) const {
  if (&to == &other) return;
  for (const auto& m : mergedNumbers_) {
    const double v = other.*m.member;
    // Not-a-number differs from every number, so it counts as not empty and is taken.
    if (v != m.empty) to.*m.member = v;
  }
  for (const auto& m : mergedTexts_) {
    const Text& t = other.*m.member;
    if (t && !(m.emptyTextIsEmpty && t->empty())) to.*m.member = t;
  }
  for (const auto& m : mergedNames_) {
    const std::string& s = other.*m.member;
    if (s != m.empty) to.*m.member = s;
  }
  for (const auto& m : mergedFlags_) {
    const bool b = other.*m.member;
    if (b != m.empty) to.*m.member = b;
  }
  for (const RecordField* f : mergedOthers_)
    if (!isEmpty(other, *f)) assign(to, other, *f);
}

// Record lists and custom fields are not compared, so two records that differ only there count as
// equal. A number field holding not-a-number makes a record unequal even to itself.
bool RecordTable::equals(const Object& a, const Object& b) const {
  if (base_ && !base_->equals(a, b)) return false;
  for (const auto& f : rows_) {
    bool same = true;
    switch (f.type) {
      case Type::Number: same = a.*f.member.number == b.*f.member.number; break;
      case Type::Int: same = a.*f.member.int32 == b.*f.member.int32; break;
      case Type::Uint: same = a.*f.member.uint32 == b.*f.member.uint32; break;
      case Type::Int64: same = a.*f.member.int64 == b.*f.member.int64; break;
      case Type::Bool: same = a.*f.member.flag == b.*f.member.flag; break;
      case Type::Text: same = a.*f.member.text == b.*f.member.text; break;
      case Type::Name: same = a.*f.member.name == b.*f.member.name; break;
      case Type::Value: same = (a.*f.member.value).strictEquals(b.*f.member.value); break;
      case Type::Records:
      case Type::Custom: break;
    }
    if (!same) return false;
  }
  return true;
}

std::string RecordTable::describe(const Object& record) const {
  std::string out;
  for (const RecordField* f : shown_) {
    if (!out.empty()) out += ", ";
    out += f->name;
    out += " = ";
    // Uses the reflected value, so a custom row is shown through its getter.
    out += get(record, *f).toString();
  }
  return out;
}

platform::ClassInfo RecordTable::classInfo(std::string name, const platform::ClassInfo* base) const {
  platform::ClassInfo info;
  info.name = std::move(name);
  // Only this table's own rows are added below; inherited properties are reached through the base
  // class info, which should therefore match the base table.
  info.base = base;
  for (const auto& f : rows_) {
    if (f.has(RecordField::kHidden) || f.type == Type::Records) continue;
    const RecordField* row = &f;  // the table outlives its class info: both are built once
    platform::Property p;
    p.get = [row](const Object& o) { return get(o, *row); };
    if (!f.has(RecordField::kReadOnly)) p.set = [row](Object& o, const Value& v) { set(o, *row, v); };
    info.properties[f.name] = std::move(p);
  }
  return info;
}

Value RecordTable::get(const Object& r, const RecordField& f) {
  switch (f.type) {
    case Type::Number: return Value(r.*f.member.number);
    case Type::Int: return Value(r.*f.member.int32);
    case Type::Uint: return Value(r.*f.member.uint32);
    // A double holds whole numbers exactly only up to 2^53, so 9007199254740993 comes out as
    // 9007199254740992. Writing uses this path too.
    case Type::Int64: return Value(static_cast<double>(r.*f.member.int64));
    case Type::Bool: return Value(r.*f.member.flag);
    case Type::Text: return JsonField::toValue(r.*f.member.text);
    case Type::Name: return Value(r.*f.member.name);
    case Type::Value: return r.*f.member.value;
    case Type::Records: return f.writeHook ? f.writeHook(r) : Value();
    case Type::Custom: return f.getHook ? f.getHook(r) : Value();
  }
  return Value();
}

// Reflected setting ignores the row's read rule and numeric fallback: a 0 set on a truthy(1) row
// stays 0, where reading it would give 1. An undefined dynamic value is likewise stored as it is.
void RecordTable::set(Object& r, const RecordField& f, const Value& v) {
  switch (f.type) {
    case Type::Number: r.*f.member.number = v.toNumber(); break;
    case Type::Int: r.*f.member.int32 = v.toInt32(); break;
    case Type::Uint: r.*f.member.uint32 = v.toUint32(); break;
    case Type::Int64: r.*f.member.int64 = toInt64(v); break;
    case Type::Bool: r.*f.member.flag = v.truthy(); break;
    case Type::Text: r.*f.member.text = JsonField::text(v); break;
    case Type::Name: r.*f.member.name = v.isNullish() ? fallbackName(f) : v.toString(); break;
    case Type::Value: r.*f.member.value = v; break;
    case Type::Records: break;
    case Type::Custom:
      if (f.setHook) f.setHook(r, v);
      break;
  }
}

// For numbers and Booleans the read fallback doubles as the empty value. A row with truthy(1) and
// omitEmpty leaves out a 1, and reading the missing key gives 1 again.
bool RecordTable::isEmpty(const Object& r, const RecordField& f) {
  switch (f.type) {
    case Type::Number: return r.*f.member.number == f.fallback;
    case Type::Int: return r.*f.member.int32 == static_cast<int32_t>(f.fallback);
    case Type::Uint: return r.*f.member.uint32 == static_cast<uint32_t>(f.fallback);
    case Type::Int64: return r.*f.member.int64 == static_cast<int64_t>(f.fallback);
    case Type::Bool: return r.*f.member.flag == (f.fallback != 0);
    case Type::Text: {
      const Text& t = r.*f.member.text;
      // Texts are measured against null, and against "" when flagged, but not against
      // fallbackText.
      return !t || (f.has(RecordField::kEmptyTextIsEmpty) && t->empty());
    }
    case Type::Name: return r.*f.member.name == fallbackName(f);
    // An empty array is not empty in this sense; only null or undefined is.
    case Type::Value: return (r.*f.member.value).isNullish();
    case Type::Records:
    // Omitting empty values therefore has no effect on record lists and custom rows: an empty list
    // is still written.
    case Type::Custom: return false;
  }
  return false;
}

}  // namespace tarvine
