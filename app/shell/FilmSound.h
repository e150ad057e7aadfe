#pragma once
// The film's sound track as one transcoder command line: the voice track
// (its pieces cut from their files and joined in order, made mono, then two
// channels) and the music track (its pieces joined), the voice at volume 1.2
// and the music at 0.5 mixed to the longer of the two, written as raw 16-bit
// stereo PCM at 44100 Hz (what FrameStream reads beside the frames). Pieces
// are cut as the MP3 join cuts them ("[input]atrim=start=S:duration=D"),
// labelled [vN] for the voice and [mN] for the music. With one track only,
// that track is the sound at its own volume; with none, there is no command.

#include <string>
#include <vector>

#include "engine/foundation/Mp3ConcatParam.h"

namespace kestrova::app {

class FilmSound {
 public:
  FilmSound() = delete;

  static std::vector<std::string> command(const tarvine::Mp3ConcatParam& voice,
                                          const tarvine::Mp3ConcatParam& music, const std::string& output);
};

}  // namespace kestrova::app
