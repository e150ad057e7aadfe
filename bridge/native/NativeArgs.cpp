/*
 * Converts runtime objects to C++ values, reporting failure through the result.
 */
#include "bridge/native/NativeArgs.h"

namespace kestrova::native {

bool NativeArgs::text(uint32_t argc, FREObject argv[], uint32_t index, std::string* out) {
  // The index is tested first, so argv is not read past argc.
  return index < argc && text(argv[index], out);
}

bool NativeArgs::text(FREObject object, std::string* out) {
  uint32_t length = 0;
  const uint8_t* bytes = nullptr;
  if (FREGetObjectAsUTF8(object, &length, &bytes) != FRE_OK) return false;
  // The explicit length keeps zero bytes inside the text, where a C-string copy would stop.
  out->assign(reinterpret_cast<const char*>(bytes), length);
  return true;
}

bool NativeArgs::int32(uint32_t argc, FREObject argv[], uint32_t index, int32_t* out) {
  return index < argc && FREGetObjectAsInt32(argv[index], out) == FRE_OK;
}

bool NativeArgs::uint32(uint32_t argc, FREObject argv[], uint32_t index, uint32_t* out) {
  return index < argc && FREGetObjectAsUint32(argv[index], out) == FRE_OK;
}

}  // namespace kestrova::native
