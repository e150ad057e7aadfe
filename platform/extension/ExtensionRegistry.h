#pragma once
// The native extensions the runtime knows: each is declared by its id and its
// two entry points (the descriptor). An extension is loaded (its initializer
// run once) when the stage creates its first context, and unloaded (its
// finalizer run) by unloadAll, as when the process ends.
//
// Main thread only.

#include <string>

#include "platform/extension/NativeInterface.h"

namespace platform {

class ExtensionRegistry {
 public:
  // What the extension's initializer handed the runtime.
  struct Loaded {
    void* extData = nullptr;
    FREContextInitializer contextInitializer = nullptr;
    FREContextFinalizer contextFinalizer = nullptr;
  };

  ExtensionRegistry() = delete;

  // Declares (or re-declares) an extension. Re-declaring a loaded extension
  // unloads the old one first; contexts made from it keep their functions.
  static void declare(const std::string& extensionID, FREInitializer initializer, FREFinalizer finalizer);
  static bool isDeclared(const std::string& extensionID);
  // Loads the extension when needed; null when no extension has that id.
  static const Loaded* load(const std::string& extensionID);
  // Runs the finalizer of every loaded extension; declarations stay.
  static void unloadAll();
};

}  // namespace platform
