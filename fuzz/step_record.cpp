// Step-record JSON (the "S=" statements of a film): read into a step, then
// written and read again, which must give the same record.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "engine/foundation/Json.h"
#include "engine/player/StepItemInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::Value;
  Value json;
  try {
    json = tarvine::Json::decode(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const platform::JsonError&) {
    return 0;
  }
  auto step = std::make_shared<tarvine::StepItemInfo>();
  std::string written;
  try {
    step->copyJSON(json);
    written = tarvine::Json::encode(step->toJSON());
  } catch (const std::exception&) {
    return 0;  // a record the reader refuses, or numbers JSON cannot carry
  }
  auto again = std::make_shared<tarvine::StepItemInfo>();
  again->copyJSON(tarvine::Json::decode(written));
  if (tarvine::Json::encode(again->toJSON()) != written) __builtin_trap();
  // A clone leaves each character's "t" at 0 by design, so it is only made.
  (void)step->clone()->toJSON();
  return 0;
}
