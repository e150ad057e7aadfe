/*
 * Prepares what the screens depend on: the device's screen profile, the run configuration and the
 * UI files. The constructor picks the profile and makes the asset manager, loadConfig fills the
 * engine's stores, and loadUITextureAtlas loads files from the profile's folder. The getters only
 * look names up in the asset manager, so they need that load to have finished.
 */
#include "app/shell/Common.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "engine/foundation/Json.h"
#include "engine/foundation/Properties.h"
#include "engine/layout/DimenManager.h"
#include "engine/model/ConfigInfo.h"
#include "engine/rig/MxGlobal.h"
#include "platform/core/ProcessWide.h"
#include "platform/runtime/AppDirs.h"
#include "platform/runtime/NativeApplication.h"

namespace kestrova::app {

namespace fs = std::filesystem;

namespace {

std::unique_ptr<Common>& slot() {
  static std::unique_ptr<Common> common;
  static const bool registered = platform::ProcessWide::registerReset("Common", [] { common.reset(); });
  (void)registered;
  return common;
}

}  // namespace

// Paired by index with RUN_CONFIGS, so a new mode needs an entry at the same place in both lists;
// configPath stops at the end of the shorter one.
const std::vector<std::string> Common::RUN_MODES = {MODE_DEVELOPMENT};
const std::vector<std::string> Common::RUN_CONFIGS = {CONFIG_DEVELOPMENT};

Common& Common::instance() {
  if (!slot()) slot() = std::make_unique<Common>();
  return *slot();
}

void Common::resetInstance() { slot().reset(); }

Common::Common() : logger(tarvine::Logger::getLogger("kestrova.app.Common")) {
  // While instance() builds the first object the slot is still empty, because it is assigned only
  // after the constructor returns. Any construction after that throws.
  if (slot()) throw std::logic_error(SINGLETON_ERROR);
  tarvine::DimenManager& dimens = tarvine::DimenManager::instance();
  // Profiles parsed earlier are kept. The table has to be filled before queryNativeDimen chooses
  // from it.
  if (dimens.dimens.empty()) dimens.parseDimensData(std::string_view(DimensXML));
  _nativeDimen = dimens.queryNativeDimen();
  // Made before the scene graph exists: content scale factor 1, no mipmaps.
  _assetManager = std::make_shared<tarvine::AssetManager>(1, false);
}

std::string Common::configPath() {
  // The fallback when no mode name exists in the application folder. With the single pair listed,
  // a match and the fallback both give conf/config.development.json.
  std::string path = RUN_CONFIGS.front();
  for (size_t i = 0; i < RUN_MODES.size() && i < RUN_CONFIGS.size(); ++i) {
    auto entry = platform::AppDirs::resolve(platform::AppDirs::Folder::Application, RUN_MODES[i]);
    std::error_code ec;
    if (entry && fs::exists(*entry, ec)) {
      path = RUN_CONFIGS[i];
      break;
    }
  }
  return path;
}

void Common::loadConfig() {
  auto file = platform::AppDirs::resolve(platform::AppDirs::Folder::Application, configPath());
  std::error_code ec;
  if (!file || !fs::is_regular_file(*file, ec)) throw std::runtime_error(CONFIG_NOT_FOUND);
  std::string bytes;
  {
    // The inner block closes the file before decoding starts.
    std::ifstream in(*file, std::ios::binary);
    if (!in) throw std::runtime_error(CONFIG_NOT_FOUND);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Decoding comes before any store is written, so a malformed file cannot leave them half
  // updated.
  platform::Value config = tarvine::Json::decode(bytes);
  bytes.clear();
  tarvine::Properties::loadProperties(config);
  tarvine::ConfigInfo::instance()->copyJSON(config);
  // Takes no arguments, so keep it after the calls that put the configuration into the stores.
  tarvine::MxGlobal::initialization();
}

void Common::loadUITextureAtlas(std::function<void(double)> onProgress) {
  // Without a profile the files are looked for directly in the application folder.
  const fs::path base = platform::AppDirs::applicationDirectory() / (_nativeDimen ? _nativeDimen->assetsPath : "");
  for (const char* file : {"mainUI.xml", "mainUI.png", "editorPortrait.xml", "player.xml", "export.xml", "template.xml"})
    _assetManager->enqueue(platform::Value((base / file).string()));
  _assetManager->loadQueue(std::move(onProgress));
}

// This and the two lookups below ask whichever manager is current, so after setAssetManager they
// see only what the new one holds.
platform::TextureAtlasRef Common::getUITextureAtlas() const { return _assetManager->getTextureAtlas("mainUI"); }

platform::XMLRef Common::getUIXml(const std::string& name) const { return _assetManager->getXml(name); }

platform::TextureRef Common::getTexture(const std::string& name) const { return _assetManager->getTexture(name); }

void Common::IdleSkeepAwake() {
  platform::NativeApplication::nativeApplication()->setSystemIdleMode(
      platform::NativeApplication::IDLE_MODE_KEEP_AWAKE);
}

void Common::IdleNormal() {
  platform::NativeApplication::nativeApplication()->setSystemIdleMode(platform::NativeApplication::IDLE_MODE_NORMAL);
}

}  // namespace kestrova::app
