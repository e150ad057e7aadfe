#pragma once
// The application's service object (one per process, instance()): reads the
// run configuration into the engine's stores, loads and keeps the UI files
// every screen is built from (the UI atlas "mainUI" and the layouts
// "editorPortrait", "player", "export" and "template", from the folder of
// the screen profile chosen for this device), and switches the system idle
// mode.
//
// Run modes and configuration files are parallel lists: the first run mode
// whose name exists in the application folder selects the file at the same
// place; with no match, the first file. The built-in screen-profile table
// (DimensXML) is compiled into the program from resources/dimens/dimens.xml.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "engine/foundation/Logger.h"
#include "engine/layout/Dimen.h"
#include "platform/runtime/XML.h"
#include "platform/scene/Texture.h"
#include "platform/scene/TextureAtlas.h"

namespace kestrova::app {

class Common {
 public:
  static constexpr const char* MODE_DEVELOPMENT = "development";
  static constexpr const char* CONFIG_DEVELOPMENT = "conf/config.development.json";
  static constexpr const char* MODE_PRODUCTION = "production";
  static constexpr const char* CONFIG_PRODUCTION = "conf/config.production.json";
  static constexpr const char* MODE_TESTING = "testing";
  static constexpr const char* CONFIG_TESTING = "conf/config.testing.json";
  static const std::vector<std::string> RUN_MODES;
  static const std::vector<std::string> RUN_CONFIGS;
  static const char* const DimensXML;

  static constexpr const char* CONFIG_NOT_FOUND = "没找到配置文件!";
  static constexpr const char* SINGLETON_ERROR = "this class is singleton, his constructor cannot call!";

  // The singleton, made on first use.
  static Common& instance();
  // Forgets the singleton so that the next instance() makes a new one (tests).
  static void resetInstance();

  // Throws std::logic_error(SINGLETON_ERROR) while the instance exists.
  Common();

  // Reads the run configuration into Properties, ConfigInfo and the scene
  // globals. Throws std::runtime_error(CONFIG_NOT_FOUND) when the file is
  // missing, and the decoder's error when it is not JSON (stores untouched).
  void loadConfig();
  // The configuration file loadConfig reads (relative to the application folder).
  static std::string configPath();
  // Queues the six UI files and loads them; onProgress gets ratios up to 1.
  void loadUITextureAtlas(std::function<void(double)> onProgress);
  platform::TextureAtlasRef getUITextureAtlas() const;
  platform::XMLRef getUIXml(const std::string& name) const;
  platform::TextureRef getTexture(const std::string& name) const;

  const std::shared_ptr<tarvine::AssetManager>& assetManager() const { return _assetManager; }
  void setAssetManager(std::shared_ptr<tarvine::AssetManager> m) { _assetManager = std::move(m); }
  const tarvine::DimenRef& nativeDimen() const { return _nativeDimen; }
  void setNativeDimen(tarvine::DimenRef d) { _nativeDimen = std::move(d); }

  // System idle mode "keepAwake" / "normal".
  static void IdleSkeepAwake();
  static void IdleNormal();

 private:
  tarvine::Logger logger;
  tarvine::DimenRef _nativeDimen;
  std::shared_ptr<tarvine::AssetManager> _assetManager;
};

}  // namespace kestrova::app
