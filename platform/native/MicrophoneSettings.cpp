/*
 * Holds the process's microphone source and permission and builds the matching audio input.
 * setSource accepts only texts that isSource approves, and makeInput relies on this when it picks
 * the input by prefix. A file's existence and contents are checked only in makeInput, which
 * answers an error text where the setters throw.
 */
#include "platform/native/MicrophoneSettings.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "platform/core/ProcessWide.h"
#include "platform/native/ClockedAudioInput.h"
#include "platform/native/DeviceAudioInput.h"
#include "platform/native/ToneSource.h"
#include "platform/native/WavReader.h"
#include "platform/native/WavSource.h"

namespace platform::native {

namespace {

constexpr const char* kDevice = "device";
constexpr const char* kTone = "tone:";
constexpr const char* kFile = "file:";
// Larger WAV files are refused before they are read.
constexpr std::streamoff kMaxWavBytes = 512LL * 1024 * 1024;

struct Values {
  std::string source = kDevice;
  MicrophoneSettings::Permission permission = MicrophoneSettings::Permission::Granted;
};

// The defaults in Values serve both the first use and a reset, which assigns a new Values. The
// reset is registered once, on first access.
Values& values() {
  static Values v;
  static const bool registered = ProcessWide::registerReset("MicrophoneSettings", [] { v = Values(); });
  (void)registered;
  return v;
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool endsWithWav(const std::string& text) {
  // The size must exceed 4, so a bare ".wav" without a name is refused. Only the two spellings
  // here count; a file ending in ".Wav" needs the "file:" prefix.
  return text.size() > 4 && (text.compare(text.size() - 4, 4, ".wav") == 0 || text.compare(text.size() - 4, 4, ".WAV") == 0);
}

// The tone's frequency, or a value <= 0 when the text is not one.
double toneFrequency(const std::string& text) {
  // The text must already start with kTone, since its length is cut off unchecked: "tone:440"
  // leaves "440".
  const std::string number = text.substr(std::char_traits<char>::length(kTone));
  if (number.empty()) return 0;
  char* end = nullptr;
  const double hz = std::strtod(number.c_str(), &end);
  // The number must fill the whole rest, so "440Hz" gives 0. The range is written negated so that
  // NaN, which fails every comparison, is refused as well.
  if (!end || *end != '\0' || !(hz > 0 && hz < 22050)) return 0;
  return hz;
}

std::string wavPath(const std::string& text) {
  return startsWith(text, kFile) ? text.substr(std::char_traits<char>::length(kFile)) : text;
}

}  // namespace

bool MicrophoneSettings::isSource(const std::string& text) {
  if (text == kDevice) return true;
  // The prefix decides before the ending does: "tone:a.wav" is judged as a tone and refused.
  if (startsWith(text, kTone)) return toneFrequency(text) > 0;
  if (startsWith(text, kFile)) return text.size() > std::char_traits<char>::length(kFile);
  return endsWithWav(text);
}

void MicrophoneSettings::setSource(const std::string& text) {
  // Throws before storing, so a refused text leaves the earlier source in place.
  if (!isSource(text))
    throw std::invalid_argument("microphone source must be device, tone:<Hz> or a WAV file: " + text);
  values().source = text;
}

const std::string& MicrophoneSettings::source() { return values().source; }

void MicrophoneSettings::setPermission(const std::string& text) {
  if (text == "granted")
    setPermission(Permission::Granted);
  else if (text == "denied")
    setPermission(Permission::Denied);
  else if (text == "undetermined")
    setPermission(Permission::Undetermined);
  else
    throw std::invalid_argument("microphone permission must be granted, denied or undetermined: " + text);
}

void MicrophoneSettings::setPermission(Permission value) { values().permission = value; }

MicrophoneSettings::Permission MicrophoneSettings::permission() { return values().permission; }

std::shared_ptr<AudioInput> MicrophoneSettings::makeInput(std::string* error) {
  const std::string& text = source();
  if (text == kDevice) return std::make_shared<DeviceAudioInput>();
  if (startsWith(text, kTone))
    return std::make_shared<ClockedAudioInput>(std::make_unique<ToneSource>(toneFrequency(text)));
  const std::string path = wavPath(text);
  // Opened at the end so that tellg gives the file's size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    if (error) *error = "cannot read the microphone's WAV file " + path;
    return nullptr;
  }
  const std::streamoff size = in.tellg();
  // tellg answers -1 on failure. The check comes before the buffer is allocated, so an oversized
  // file costs no memory.
  if (size < 0 || size > kMaxWavBytes) {
    if (error) *error = "the microphone's WAV file is too large: " + path;
    return nullptr;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // Opening left the read position at the end.
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  auto samples = WavReader::read(bytes.data(), bytes.size());
  if (!samples) {
    if (error) *error = "the microphone's file is not a WAV file this recorder reads: " + path;
    return nullptr;
  }
  return std::make_shared<ClockedAudioInput>(std::make_unique<WavSource>(std::move(*samples)));
}

}  // namespace platform::native
