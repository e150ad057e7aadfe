/*
 * Decodes MP3 bytes held in memory, or measures their length, through mpg123. Each call builds its
 * own Reader, which feeds the library through the memory callbacks and learns the first frame's
 * rate and channel count. lengthMs then scans the frames, while decode pulls 16-bit samples up to
 * a limit and hands them to resample when the rate is not PcmData::kRate. The caller's bytes are
 * not copied, so they must stay valid during the call.
 */
#include "platform/runtime/Mp3Decoder.h"

#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
struct MemoryStream {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

// Copies what is left when fewer than n bytes remain, and returns 0 at the end, which mpg123 takes
// as end of file. The subtraction relies on pos staying within size, which memSeek also keeps.
ssize_t memRead(void* handle, void* buf, size_t n) {
  auto* m = static_cast<MemoryStream*>(handle);
  size_t k = std::min(n, m->size - m->pos);
  std::memcpy(buf, m->data + m->pos, k);
  m->pos += k;
  return static_cast<ssize_t>(k);
}

off_t memSeek(void* handle, off_t offset, int whence) {
  auto* m = static_cast<MemoryStream*>(handle);
  off_t base = whence == SEEK_SET   ? 0
               : whence == SEEK_CUR ? static_cast<off_t>(m->pos)
                                    : static_cast<off_t>(m->size);
  off_t target = base + offset;
  // The position just past the last byte is allowed, so seeking to the end works; a refused seek
  // leaves pos unchanged.
  if (target < 0 || target > static_cast<off_t>(m->size)) return -1;
  m->pos = static_cast<size_t>(target);
  return target;
}

// The bytes belong to the caller, so closing the handle has nothing to release.
void noCleanup(void*) {}

// One mpg123 handle reading from memory, opened on the stream with its first
// format known; closed and deleted with the object.
class Reader {
 public:
  // Every failure returns early with ok_ false, and the destructor releases only what was reached.
  Reader(const uint8_t* data, size_t size) : stream_{data, size, 0} {
    static const bool initialised = mpg123_init() == MPG123_OK;
    if (!initialised || !data || size == 0) return;
    int err = 0;
    mh_ = mpg123_new(nullptr, &err);
    if (!mh_) return;
    mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (mpg123_replace_reader_handle(mh_, memRead, memSeek, noCleanup) != MPG123_OK ||
        mpg123_open_handle(mh_, &stream_) != MPG123_OK)
      return;
    // Kept apart from ok_: a stream that opens but has no usable format must still be closed.
    opened_ = true;
    int encoding = 0;
    ok_ = mpg123_getformat(mh_, &rate_, &channels_, &encoding) == MPG123_OK && rate_ > 0 &&
          (channels_ == 1 || channels_ == 2);
  }
  ~Reader() {
    if (opened_) mpg123_close(mh_);
    if (mh_) mpg123_delete(mh_);
  }
  // mpg123 holds the address of stream_, and the destructor deletes mh_, so a copy would share
  // both.
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  bool ok() const { return ok_; }
  mpg123_handle* handle() const { return mh_; }
  long rate() const { return rate_; }
  int channels() const { return channels_; }

 private:
  MemoryStream stream_;
  mpg123_handle* mh_ = nullptr;
  bool opened_ = false;
  bool ok_ = false;
  long rate_ = 0;
  int channels_ = 0;
};
}  // namespace

double Mp3Decoder::lengthMs(const uint8_t* data, size_t size) {
  Reader reader(data, size);
  if (!reader.ok() || mpg123_scan(reader.handle()) != MPG123_OK) return 0;
  // Counts samples per channel, so channels play no part: 88200 at 44100 Hz is 2000 ms, mono or
  // stereo.
  off_t samples = mpg123_length(reader.handle());
  if (samples <= 0) return 0;
  return static_cast<double>(samples) * 1000.0 / static_cast<double>(reader.rate());
}

std::shared_ptr<const PcmData> Mp3Decoder::decode(const uint8_t* data, size_t size, double maxMs) {
  Reader reader(data, size);
  if (!reader.ok()) return std::make_shared<PcmData>();
  mpg123_handle* mh = reader.handle();
  const long rate = reader.rate();
  const int channels = reader.channels();
  // Every frame comes out in the first frame's rate and channel count, as
  // signed 16-bit samples.
  mpg123_format_none(mh);
  if (mpg123_format(mh, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK) return std::make_shared<PcmData>();

  // A limit of 500 ms at 44100 Hz is 22050 frames, or 44100 stereo samples. A negative limit
  // counts as zero and decodes nothing.
  const size_t maxFrames = static_cast<size_t>(std::max(0.0, maxMs) * static_cast<double>(rate) / 1000.0);
  const size_t maxSamples = maxFrames * static_cast<size_t>(channels);
  std::vector<int16_t> samples;
  off_t estimate = mpg123_length(mh);  // from the header or a tag; may be unknown
  if (estimate > 0)
    samples.reserve(std::min(maxSamples, static_cast<size_t>(estimate) * static_cast<size_t>(channels)));

  int16_t buffer[8192];
  while (samples.size() < maxSamples) {
    size_t done = 0;
    int r = mpg123_read(mh, reinterpret_cast<unsigned char*>(buffer), sizeof buffer, &done);
    // The last block is cut so that the total never passes maxSamples.
    size_t count = std::min(done / sizeof(int16_t), maxSamples - samples.size());
    samples.insert(samples.end(), buffer, buffer + count);
    if (r == MPG123_OK || r == MPG123_NEW_FORMAT) continue;
    break;  // MPG123_DONE, or an error: keep what decoded
  }
  // Drops a trailing partial frame, so the channels stay paired.
  samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));

  auto out = std::make_shared<PcmData>();
  out->channels = channels;
  out->samples = rate == PcmData::kRate ? std::move(samples) : resample(samples, channels, rate);
  return out;
}

std::vector<int16_t> Mp3Decoder::resample(const std::vector<int16_t>& samples, int channels, long fromRate) {
  std::vector<int16_t> out;
  if (channels <= 0 || fromRate <= 0) return out;
  const uint64_t ch = static_cast<uint64_t>(channels);
  const uint64_t inFrames = samples.size() / ch;
  if (inFrames == 0) return out;
  const uint64_t from = static_cast<uint64_t>(fromRate);
  const uint64_t to = PcmData::kRate;
  // Rounds to the nearest frame; the output keeps the duration, so a source at half of kRate
  // doubles its frame count.
  const uint64_t outFrames = (inFrames * to + from / 2) / from;
  out.resize(outFrames * ch);
  for (uint64_t i = 0; i < outFrames; ++i) {
    // Source position i * from / to, as a whole frame and a fraction in 1/to.
    uint64_t at = i * from;
    uint64_t k = at / to;
    int64_t frac = static_cast<int64_t>(at % to);
    // Output positions can fall past the last source frame, which is then repeated. With two
    // source frames at half of kRate, i = 3 gives k = 1 with a fraction of one half, and both k0
    // and k1 become 1.
    uint64_t k0 = std::min(k, inFrames - 1);
    uint64_t k1 = std::min(k + 1, inFrames - 1);
    for (uint64_t c = 0; c < ch; ++c) {
      int64_t a = samples[k0 * ch + c];
      int64_t b = samples[k1 * ch + c];
      // The result lies between a and b, so it fits 16 bits; the product is formed in 64 bits
      // because it may not fit 32.
      out[i * ch + c] = static_cast<int16_t>(a + (b - a) * frac / static_cast<int64_t>(to));
    }
  }
  return out;
}

}  // namespace platform
