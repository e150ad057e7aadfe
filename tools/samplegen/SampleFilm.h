#pragma once
// The sample film: a screenplay written by the engine's own Screenplay and
// PlayScriptWriter, stored in the download form that the film service
// serves. Six steps and the empty step that closes the film, 20 seconds: the scene template's scene with both
// characters (each at two facings) and the prop, the looped walk, the final
// lift holding the prop, camera moves (one of them the sample camera move),
// subtitles, the background music and the voice-over.

#include <string>

#include "platform/core/ByteArray.h"

namespace samplegen {

class SampleFilm {
 public:
  // The play-script text of the film (statements and the empty script section).
  static std::string playScript();
  // The film in the local form (Screenplay::toBytes), carrying voiceOver as
  // its voice-over item.
  static platform::ByteArrayRef localForm(const platform::ByteArrayRef& voiceOver);
  // The download form of a container in the local form: the items stored
  // plain, the script text after a 4-byte big-endian length, the whole
  // container one zlib stream.
  static platform::ByteArrayRef downloadForm(const platform::ByteArray& localForm);
};

}  // namespace samplegen
