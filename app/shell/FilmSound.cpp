/*
 * Pulls two lists of MP3 pieces through their decoders and blends them into 16-bit stereo. read()
 * zeroes a float buffer, lets each Track add its share through mixInto(), then clamps and converts
 * the sum. A Track keeps its place between calls (next piece, open stream, frames left), so blocks
 * need not line up with pieces. rewind() clears that place in both tracks.
 */
#include "app/shell/FilmSound.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

namespace kestrova::app {

namespace {

constexpr size_t kBlock = 4096;  // frames decoded at a time

platform::Mp3Stream::Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                      std::istreambuf_iterator<char>());
  return bytes;
}

}  // namespace

FilmSound::Track::Track(const tarvine::Mp3ConcatParam& param, bool mono) : mono(mono) {
  // Seconds become whole frames here, with a negative length taken as 0: 0.5 s gives 22050 frames.
  for (const auto& part : param.parts())
    pieces.push_back({param.files()[part.index],
                      static_cast<uint64_t>(std::llround(std::max(0.0, part.len) * kRate)), 0});
  // Each piece learns the last use of its file in one pass from the end.
  std::unordered_map<std::string, size_t> last;
  // Going backwards, the first index stored for a file is its highest, and try_emplace keeps it:
  // files a, b, a get lastUse 2, 1, 2.
  for (size_t i = pieces.size(); i-- > 0;)
    pieces[i].lastUse = last.try_emplace(pieces[i].file, i).first->second;
}

size_t FilmSound::Track::mixInto(float* out, size_t n, float volume) {
  size_t given = 0;
  while (given < n) {
    if (!stream) {
      if (next == pieces.size()) break;  // the track's end
      const Piece& piece = pieces[next];
      auto& bytes = files[piece.file];
      if (!bytes) bytes = readFile(piece.file);
      stream = std::make_unique<platform::Mp3Stream>(bytes);
      if (!stream->ok()) throw std::runtime_error(piece.file + ": holds no MP3 sound");
      left = piece.frames;
      // A file no later piece uses is dropped (the stream keeps its bytes).
      if (piece.lastUse == next) files.erase(piece.file);
      ++next;
    }
    const int channels = stream->channels();
    const size_t want = static_cast<size_t>(std::min<uint64_t>({left, n - given, kBlock}));
    buffer.resize(want * static_cast<size_t>(channels));
    // A piece of no frames reads nothing and still reaches the reset below, so the loop goes on to
    // the next piece.
    const size_t got = want ? stream->read(buffer.data(), want) : 0;
    for (size_t i = 0; i < got; ++i) {
      const int16_t* s = buffer.data() + i * static_cast<size_t>(channels);
      float l = s[0] / 32768.0f, r = channels > 1 ? s[1] / 32768.0f : l;
      if (mono) l = r = (l + r) / 2;
      out[2 * (given + i)] += l * volume;
      out[2 * (given + i) + 1] += r * volume;
    }
    given += got;
    left -= got;
    if (left == 0 || got < want) stream.reset();  // the piece is whole, or its file ended first
  }
  return given;
}

FilmSound::FilmSound(const tarvine::Mp3ConcatParam& voice, const tarvine::Mp3ConcatParam& music)
    : voice_(voice, true), music_(music, false) {}

FilmSound::~FilmSound() = default;

size_t FilmSound::read(int16_t* out, size_t frames) {
  // Decided by which tracks have pieces, so the levels hold for the whole film: 0.6 for the voice
  // and 0.25 for the music.
  const bool both = !voice_.pieces.empty() && !music_.pieces.empty();
  // Two inputs mixed are summed and halved; one alone keeps its level.
  const float voiceVolume = both ? 1.2f / 2 : 1.0f, musicVolume = both ? 0.5f / 2 : 1.0f;
  mixed_.assign(frames * 2, 0.0f);
  const size_t v = voice_.mixInto(mixed_.data(), frames, voiceVolume);
  const size_t m = music_.mixInto(mixed_.data(), frames, musicVolume);
  const size_t made = std::max(v, m);
  // The upper bound sits one step below 1 because 1.0 would become 32768, which int16_t cannot
  // hold; -1.0 gives -32768, which fits.
  for (size_t i = 0; i < made * 2; ++i)
    out[i] = static_cast<int16_t>(std::lround(std::clamp(mixed_[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
  return made;
}

void FilmSound::rewind() {
  for (Track* t : {&voice_, &music_}) {
    t->next = 0;
    t->stream.reset();
    t->left = 0;
    t->files.clear();
  }
}

}  // namespace kestrova::app
