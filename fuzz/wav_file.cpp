// WAV files given as the microphone's sound, read into 16-bit mono samples.
#include <cstddef>
#include <cstdint>

#include "platform/native/WavReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (auto samples = platform::native::WavReader::read(data, size)) (void)samples->size();
  return 0;
}
