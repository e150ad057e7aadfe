// The run configuration the application reads from its folder at start-up
// (Common::loadConfig): decoded, handed to the properties and the
// configuration record, and the scene units worked out from it.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "engine/foundation/Json.h"
#include "engine/foundation/Properties.h"
#include "engine/model/ConfigInfo.h"
#include "engine/rig/MxGlobal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Value config;
  try {
    config = tarvine::Json::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    tarvine::Properties::loadProperties(config);
    tarvine::ConfigInfo::instance()->copyJSON(config);
  } catch (const std::exception&) {
    return 0;
  }
  tarvine::MxGlobal::initialization();
  return 0;
}
