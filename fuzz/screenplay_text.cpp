// The script item of a film (source ids, JSON values, play-script body):
// read as the film loader reads it, then its body as a play script.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "engine/player/PlayScript.h"
#include "engine/player/ScreenplayText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tarvine::ScreenplayText text;
  try {
    text = tarvine::ScreenplayText::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception&) {
    return 0;
  }
  tarvine::PlayScript script(text.body);
  (void)script.loadStack()->size();
  return 0;
}
