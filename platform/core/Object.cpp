/*
 * Looks up properties and methods by name through the chain of ClassInfo tables, from an object's
 * own class up to the root. The Object accessors start from the virtual classInfo(), so a call
 * through a base reference still sees the most derived table. They then run the function stored in
 * the entry found.
 */
#include "platform/core/Object.h"

#include <algorithm>

namespace platform {

// The nearest table wins: an entry in a derived class hides the base's whole entry, so a read-only
// one there also blocks the base's setter.
const Property* ClassInfo::findProperty(std::string_view key) const {
  for (const ClassInfo* c = this; c; c = c->base) {
    auto it = c->properties.find(key);
    if (it != c->properties.end()) return &it->second;
  }
  return nullptr;
}

const Method* ClassInfo::findMethod(std::string_view key) const {
  for (const ClassInfo* c = this; c; c = c->base) {
    auto it = c->methods.find(key);
    if (it != c->methods.end()) return &it->second;
  }
  return nullptr;
}

// Compares table addresses, not names, so a copied table counts as another class. A class is its
// own kind.
bool ClassInfo::isA(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->base)
    if (c == &other) return true;
  return false;
}

// Base {a, b} and derived {b, c} give a, b, c; within one table the map's sorted order holds.
std::vector<std::string> ClassInfo::propertyNames() const {
  std::vector<const ClassInfo*> chain;
  for (const ClassInfo* c = this; c; c = c->base) chain.push_back(c);
  std::vector<std::string> names;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& p : (*it)->properties)
      if (std::find(names.begin(), names.end(), p.first) == names.end()) names.push_back(p.first);
  return names;
}

bool ValueConvert<bool>::from(const Value& v) {
  if (v.isString()) {
    std::string s = v.str();
    // The unsigned char parameter matters: tolower is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return !(s.empty() || s == "false" || s == "0");
  }
  return v.truthy();
}

const ClassInfo& Object::staticClassInfo() {
  static const ClassInfo info{"Object", nullptr, {}, {}};
  return info;
}

bool Object::hasProperty(std::string_view key) const { return classInfo().findProperty(key) != nullptr; }

Value Object::getProperty(std::string_view key) const {
  const Property* p = classInfo().findProperty(key);
  // A write-only property reads as undefined, just like an unknown one.
  return p && p->get ? p->get(*this) : Value();
}

void Object::setProperty(std::string_view key, const Value& v) {
  const Property* p = classInfo().findProperty(key);
  if (!p) throw ReflectionError("Property " + std::string(key) + " not found on " + className());
  if (!p->set) throw ReflectionError("Property " + std::string(key) + " of " + className() + " is read-only");
  p->set(*this, v);
}

bool Object::hasMethod(std::string_view key) const { return classInfo().findMethod(key) != nullptr; }

Value Object::callMethod(std::string_view key, const ValueList& args) {
  const Method* m = classInfo().findMethod(key);
  if (!m) throw ReflectionError("Method " + std::string(key) + " not found on " + className());
  return m->call(*this, args);
}

}  // namespace platform
