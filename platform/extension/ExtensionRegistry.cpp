/*
 * Keeps a table from extension id to entry points and loaded state. load() runs the initializer on
 * first use and hands out a pointer into the table; unload() undoes that but leaves the
 * declaration, so a later load() initializes again.
 */
#include "platform/extension/ExtensionRegistry.h"

#include <map>

namespace platform {

namespace {

struct Declared {
  FREInitializer initializer = nullptr;
  FREFinalizer finalizer = nullptr;
  bool loaded = false;
  ExtensionRegistry::Loaded state;
};

std::map<std::string, Declared>& declared() {
  static std::map<std::string, Declared> table;
  return table;
}

void unload(Declared& d) {
  if (!d.loaded) return;
  // Cleared before the finalizer runs, so a nested unload of the same entry returns at once.
  d.loaded = false;
  if (d.finalizer) d.finalizer(d.state.extData);
  d.state = {};
}

}  // namespace

void ExtensionRegistry::declare(const std::string& extensionID, FREInitializer initializer, FREFinalizer finalizer) {
  Declared& d = declared()[extensionID];
  // The old finalizer must run before the new one replaces it.
  unload(d);
  d.initializer = initializer;
  d.finalizer = finalizer;
}

bool ExtensionRegistry::isDeclared(const std::string& extensionID) {
  return declared().count(extensionID) != 0;
}

const ExtensionRegistry::Loaded* ExtensionRegistry::load(const std::string& extensionID) {
  auto it = declared().find(extensionID);
  if (it == declared().end()) return nullptr;
  Declared& d = it->second;
  if (!d.loaded) {
    d.state = {};
    if (d.initializer) d.initializer(&d.state.extData, &d.state.contextInitializer, &d.state.contextFinalizer);
    d.loaded = true;
  }
  return &d.state;
}

void ExtensionRegistry::unloadAll() {
  for (auto& [id, d] : declared()) unload(d);
}

}  // namespace platform
