#pragma once
// The film's sound track, mixed here a block at a time as it is read: the
// voice track (its pieces decoded and joined in order, made mono, then two
// channels) and the music track (its pieces joined), the voice at volume
// 1.2 and the music at 0.5, summed and halved as the transcoder's two-input
// mix does while both play, as 16-bit stereo frames at 44100 Hz. With one
// track only, that track is the sound at its own volume.
//
// A piece is the first `len` seconds of its MP3 file (the pieces of the
// exporter all start at 0), decoded by the platform's MP3 decoder and
// brought to 44100 Hz; a file shorter than its piece gives what it holds.
// Files are read from disk when their first piece starts and dropped after
// their last, so memory stays bounded whatever the film's length.
//
// read() throws std::runtime_error when a file cannot be read or holds no
// MP3 sound (naming it).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Mp3ConcatParam.h"
#include "platform/runtime/AudioSource.h"
#include "platform/runtime/Mp3Stream.h"

namespace kestrova::app {

class FilmSound : public platform::AudioSource {
 public:
  static constexpr int kRate = 44100;

  FilmSound(const tarvine::Mp3ConcatParam& voice, const tarvine::Mp3ConcatParam& music);
  ~FilmSound() override;

  int channels() const override { return 2; }
  size_t read(int16_t* out, size_t frames) override;
  void rewind() override;

 private:
  // One track: its pieces in order, the one being decoded and what is left of it.
  struct Track {
    struct Piece {
      std::string file;
      uint64_t frames;
      size_t lastUse;  // the last piece of the track that uses this file
    };
    std::vector<Piece> pieces;
    bool mono = false;
    size_t next = 0;
    std::unique_ptr<platform::Mp3Stream> stream;
    uint64_t left = 0;
    std::map<std::string, platform::Mp3Stream::Bytes> files;
    std::vector<int16_t> buffer;

    Track(const tarvine::Mp3ConcatParam& param, bool mono);
    // Adds up to n stereo frames times `volume` into out; the frames given (fewer only at the track's end).
    size_t mixInto(float* out, size_t n, float volume);
  };

  Track voice_;
  Track music_;
  std::vector<float> mixed_;
};

}  // namespace kestrova::app
