#pragma once
// The screen-profile manager (one per process): reads the dimens XML, describes
// the device as a profile, and picks the first listed profile whose condition
// holds for a screen, else the default profile.
//
// Dimens XML: a root of any name whose "default" attribute names the default
// profile ("default" when absent), with one "dimen" child per profile and the
// attributes "name", "condition", "os", "dpi", "ar", "rx", "ry", "assetsPath",
// "uiTemplatePath", "uiTexturePath" and "uiTextureAtlasPath". A condition is
// an expression over name, os, dp, dpi, rx, ry and ar of the screen asked
// about, e.g. condition="rx &gt;= 1080"; only the Boolean true selects.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "engine/layout/Dimen.h"
#include "engine/foundation/Logger.h"
#include "platform/core/EventDispatcher.h"

namespace tarvine {

class DimenManager : public std::enable_shared_from_this<DimenManager> {
 public:
  // The single manager, made on first use.
  static DimenManager& instance();
  // The device's own screen as a profile, refreshed from the device
  // capabilities on every call (the same object each time).
  static DimenRef deviceDimen();

  // Throws "Single instance class cannot construct!" once the instance exists.
  DimenManager();

  // Appends the profiles of a dimens document (given as its root element or as text).
  void parseDimensData(const pugi::xml_node& root);
  void parseDimensData(std::string_view xmlText);
  // The profile chosen for the screen q describes, or null.
  DimenRef queryDimen(const DimenRef& q);
  // queryDimen(deviceDimen()) on the first call, remembered afterwards.
  DimenRef queryNativeDimen();
  // Loads the three user-interface files of the profile chosen for d (its
  // layout, atlas image and atlas description, from rootPath + "/" + each
  // path) into that profile, then calls callback with it; with no profile
  // for d, calls callback with null at once. A failed load never calls back.
  // The manager must be held by shared_ptr (instance() is).
  void loadDimenResource(const DimenRef& d, const std::string& rootPath, std::function<void(DimenRef)> callback);
  const DimenRef& nativeDimen() const { return _nativeDimen; }
  void setNativeDimen(DimenRef d) { _nativeDimen = std::move(d); }

  std::vector<DimenRef> dimens;
  std::string defaultDimenName;

 private:
  DimenRef _nativeDimen;
  Logger logger;
  // Loaders in flight, kept until they finish.
  std::vector<std::shared_ptr<platform::EventDispatcher>> loading_;
};

}  // namespace tarvine
