#pragma once
// One row of a record's field table: everything the record's generic
// operations need to know about one of its fields, said once. A row names
// the field (its reflected property and plain key), points at the member,
// and gives the stored key, how a stored value is read back (the readers
// never reject a value: each rule has a fallback), whether and when it is
// written, how a copy takes it, and whether merging and interpolation
// touch it. RecordTable runs the rows.
//
// A row is made by RecordField::field (scalars and dynamic values) or
// RecordField::records (a list of child records) and refined in place:
//
//   RecordField::field("x", &AnimFrameInfo::x).key("A17").truthy(NOT_SET).omitEmpty().merged().lerp()
//
// By default a field is stored under its name, read with the plain
// conversion to its type, always written, copied by assignment (child
// records by clone), not merged, not interpolated, and reflected.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/model/JsonField.h"
#include "platform/core/Object.h"

namespace tarvine {

struct RecordField {
  // What the member is.
  enum class Type : uint8_t {
    Number,   // double
    Int,      // int32_t
    Uint,     // uint32_t
    Int64,    // int64_t
    Bool,     // bool
    Text,     // Text: null or a text
    Name,     // std::string that falls back to fallbackText
    Value,    // platform::Value (arrays and objects carried as they are)
    Records,  // std::vector of child records, through the hooks
    Custom,   // only through the hooks
  };
  // How the stored value v is read.
  enum class Read : uint8_t {
    None,     // not read
    Plain,    // v converted to the type (a missing number is not-a-number; a
              // missing text null; a missing dynamic value null)
    Truthy,   // v converted when truthy, else the fallback
    Exact,    // v when it is of the field's kind (a number; an integer in
              // range; a Boolean; a text), else the fallback
    Append,   // lists: when v is an array, its elements are appended
    Replace,  // lists: when v is an array, the list is emptied first
    Require,  // lists: v must be an array (NullReferenceError), then appended
    Custom,   // readHook
  };
  enum class Write : uint8_t {
    Never,
    Always,
    UnlessEmpty,  // left out while the field holds its empty value (see isEmpty)
    Custom,       // writeHook
  };
  // How RecordTable::copy takes the field from another record.
  enum class Copy : uint8_t {
    None,      // the target keeps its own value
    Assign,    // the same value (a dynamic value: the same shared array or object)
    Elements,  // arrays: the target's own array gets the same elements
    Hook,      // copyHook (child records: a clone of each)
  };
  enum Flag : uint16_t {
    kMerged = 1 << 0,            // RecordTable::merge takes it unless empty
    kLerp = 1 << 1,              // a number interpolated linearly
    kMissingTrue = 1 << 2,       // Booleans: a missing or null value reads as true
    kEmptyTextIsEmpty = 1 << 3,  // texts: the empty text counts as empty, like null
    kReadOnly = 1 << 4,          // reflected without a setter
    kHidden = 1 << 5,            // not reflected
  };

  using Object = platform::Object;
  using ReadHook = std::function<void(Object&, const platform::Value&)>;
  using WriteHook = std::function<platform::Value(const Object&)>;
  using CopyHook = std::function<void(Object&, const Object&)>;
  using ClearHook = std::function<void(Object&)>;

  // The member, as a pointer to a member of the record's base class: the
  // record's own table only ever applies it to records of its class.
  union Member {
    double Object::*number;
    int32_t Object::*int32;
    uint32_t Object::*uint32;
    int64_t Object::*int64;
    bool Object::*flag;
    Text Object::*text;
    std::string Object::*name;
    platform::Value Object::*value;
  };

  const char* name = nullptr;   // property name and plain key
  const char* storedKey = nullptr;  // null when the field is not stored
  const char* group = nullptr;      // stored inside this required object (e.g. "init")
  Type type = Type::Custom;
  Read read = Read::Plain;
  Write write = Write::Always;
  Copy copy = Copy::Assign;
  uint16_t flags = 0;
  int shownAt = -1;                      // position in RecordTable::describe, -1 for none
  double fallback = 0;                   // numbers and Booleans: read fallback and empty value
  const char* fallbackText = nullptr;    // texts and names: the same
  Member member{};

  ReadHook readHook;    // Read::Custom; child records: appends one record per element of an array
  WriteHook writeHook;  // Write::Custom; child records: the array of their stored forms
  CopyHook copyHook;    // Copy::Hook
  ClearHook clearHook;  // child records: empties the list
  WriteHook getHook;    // Custom: reflected getter
  ReadHook setHook;     // Custom: reflected setter

  // A scalar or dynamic-value field; the type follows the member.
  template <class T>
  static RecordField field(const char* name, double T::*m) {
    RecordField f(name, Type::Number);
    f.member.number = static_cast<double Object::*>(m);
    return f;
  }
  template <class T>
  static RecordField field(const char* name, int32_t T::*m) {
    RecordField f(name, Type::Int);
    f.member.int32 = static_cast<int32_t Object::*>(m);
    return f;
  }
  template <class T>
  static RecordField field(const char* name, uint32_t T::*m) {
    RecordField f(name, Type::Uint);
    f.member.uint32 = static_cast<uint32_t Object::*>(m);
    return f;
  }
  template <class T>
  static RecordField field(const char* name, int64_t T::*m) {
    RecordField f(name, Type::Int64);
    f.member.int64 = static_cast<int64_t Object::*>(m);
    return f;
  }
  template <class T>
  static RecordField field(const char* name, bool T::*m) {
    RecordField f(name, Type::Bool);
    f.member.flag = static_cast<bool Object::*>(m);
    return f;
  }
  template <class T>
  static RecordField field(const char* name, Text T::*m) {
    RecordField f(name, Type::Text);
    f.member.text = static_cast<Text Object::*>(m);
    return f;
  }
  // A text that is never null: a null read or set gives fallbackText.
  template <class T>
  static RecordField field(const char* name, std::string T::*m, const char* fallbackText) {
    RecordField f(name, Type::Name);
    f.member.name = static_cast<std::string Object::*>(m);
    f.fallbackText = fallbackText;
    return f;
  }
  template <class T>
  static RecordField field(const char* name, platform::Value T::*m) {
    RecordField f(name, Type::Value);
    f.member.value = static_cast<platform::Value Object::*>(m);
    return f;
  }

  // A list of child records E, read element by element with E's reader,
  // written as the array of their stored forms (a missing record throws
  // NullReferenceError), copied as a clone of each (a missing one stays
  // missing) when a cloner is given, else not copied. Not reflected.
  template <class T, class E, class R>
  static RecordField records(const char* name, std::vector<std::shared_ptr<E>> T::*m,
                             R& (E::*reader)(const platform::Value&),
                             std::shared_ptr<E> (E::*cloner)() const = nullptr) {
    RecordField f(name, Type::Records);
    f.read = Read::Append;
    f.flags = kHidden;
    f.readHook = [m, reader](Object& o, const platform::Value& list) {
      auto& into = static_cast<T&>(o).*m;
      for (size_t i = 0; i < list.length(); ++i) {
        auto record = std::make_shared<E>();
        ((*record).*reader)(list.at(i));
        into.push_back(std::move(record));
      }
    };
    f.clearHook = [m](Object& o) { (static_cast<T&>(o).*m).clear(); };
    if constexpr (requires(const E& e) { e.toJSON(); }) {
      f.writeHook = [m, name](const Object& o) {
        platform::Value list = platform::Value::array();
        for (const auto& record : static_cast<const T&>(o).*m) {
          if (!record) throw NullReferenceError(name);
          list.push(record->toJSON());
        }
        return list;
      };
    } else {
      f.write = Write::Never;
    }
    if (cloner) {
      f.copy = Copy::Hook;
      f.copyHook = [m, cloner](Object& to, const Object& from) {
        auto& into = static_cast<T&>(to).*m;
        into.clear();
        for (const auto& record : static_cast<const T&>(from).*m)
          into.push_back(record ? ((*record).*cloner)() : nullptr);
      };
    } else {
      f.copy = Copy::None;
    }
    return f;
  }

  // A field reached only through hooks (reflected when it has a getter).
  static RecordField custom(const char* name, WriteHook get, ReadHook set = nullptr) {
    RecordField f(name, Type::Custom);
    f.storedKey = nullptr;
    f.read = Read::None;
    f.write = Write::Never;
    f.copy = Copy::None;
    f.getHook = std::move(get);
    f.setHook = std::move(set);
    if (!f.getHook) f.flags |= kHidden;
    if (!f.setHook) f.flags |= kReadOnly;
    return f;
  }

  // Stored keys and reading.
  RecordField&& key(const char* k) && { storedKey = k; return std::move(*this); }
  RecordField&& notStored() && { storedKey = nullptr; return std::move(*this); }
  RecordField&& in(const char* g) && { group = g; return std::move(*this); }
  RecordField&& truthy() && { read = Read::Truthy; return std::move(*this); }
  RecordField&& truthy(double fb) && { read = Read::Truthy; fallback = fb; return std::move(*this); }
  RecordField&& exact(double fb = 0) && { read = Read::Exact; fallback = fb; return std::move(*this); }
  RecordField&& append() && { read = Read::Append; return std::move(*this); }
  RecordField&& replace() && { read = Read::Replace; return std::move(*this); }
  RecordField&& required() && { read = Read::Require; return std::move(*this); }
  RecordField&& readWith(ReadHook h) && {
    read = Read::Custom;
    readHook = std::move(h);
    return std::move(*this);
  }
  RecordField&& missingTrue() && { flags |= kMissingTrue; return std::move(*this); }
  // The empty value, for omitEmpty and merged, where it is not a read fallback.
  RecordField&& emptyWhen(double v) && { fallback = v; return std::move(*this); }
  RecordField&& emptyTextIsEmpty() && { flags |= kEmptyTextIsEmpty; return std::move(*this); }
  // Writing.
  RecordField&& omitEmpty() && { write = Write::UnlessEmpty; return std::move(*this); }
  RecordField&& notWritten() && { write = Write::Never; return std::move(*this); }
  RecordField&& writeWith(WriteHook h) && {
    write = Write::Custom;
    writeHook = std::move(h);
    return std::move(*this);
  }
  // Copying.
  RecordField&& elements() && { copy = Copy::Elements; return std::move(*this); }
  RecordField&& notCopied() && { copy = Copy::None; return std::move(*this); }
  RecordField&& copyWith(CopyHook h) && {
    copy = Copy::Hook;
    copyHook = std::move(h);
    return std::move(*this);
  }
  // Merging, interpolation, reflection, description.
  RecordField&& merged() && { flags |= kMerged; return std::move(*this); }
  RecordField&& lerp() && { flags |= kLerp; return std::move(*this); }
  RecordField&& readOnly() && { flags |= kReadOnly; return std::move(*this); }
  RecordField&& hidden() && { flags |= kHidden; return std::move(*this); }
  RecordField&& shown(int position) && { shownAt = position; return std::move(*this); }

  bool has(Flag f) const { return (flags & f) != 0; }
  bool stored() const { return storedKey != nullptr; }

 private:
  RecordField(const char* n, Type t) : name(n), storedKey(n), type(t) {}
};

}  // namespace tarvine
