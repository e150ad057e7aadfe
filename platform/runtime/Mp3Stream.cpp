#include "platform/runtime/Mp3Stream.h"

#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <cstring>

#include "platform/runtime/AudioMixer.h"

namespace platform {

namespace {
constexpr size_t kWindowFrames = 4096;  // more than three MP3 frames of output
constexpr uint64_t kRate = AudioMixer::kRate;

ssize_t memRead(void* handle, void* buf, size_t n) {
  auto* m = static_cast<Mp3Stream::Memory*>(handle);
  size_t k = std::min(n, m->size - m->pos);
  if (k > 0) std::memcpy(buf, m->data + m->pos, k);
  m->pos += k;
  return static_cast<ssize_t>(k);
}

off_t memSeek(void* handle, off_t offset, int whence) {
  auto* m = static_cast<Mp3Stream::Memory*>(handle);
  off_t base = whence == SEEK_SET   ? 0
               : whence == SEEK_CUR ? static_cast<off_t>(m->pos)
                                    : static_cast<off_t>(m->size);
  off_t target = base + offset;
  if (target < 0 || target > static_cast<off_t>(m->size)) return -1;
  m->pos = static_cast<size_t>(target);
  return target;
}

void noCleanup(void*) {}

bool initLibrary() {
  static const bool initialised = mpg123_init() == MPG123_OK;
  return initialised;
}

// Opens a quiet handle reading `memory`; null when the bytes hold no frames
// of a usable format. Fills rate and channels from the first frame.
mpg123_handle* openHandle(Mp3Stream::Memory* memory, long* rate, int* channels) {
  if (!initLibrary() || !memory->data || memory->size == 0) return nullptr;
  int err = 0;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) return nullptr;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  int encoding = 0;
  if (mpg123_replace_reader_handle(mh, memRead, memSeek, noCleanup) == MPG123_OK &&
      mpg123_open_handle(mh, memory) == MPG123_OK) {
    if (mpg123_getformat(mh, rate, channels, &encoding) == MPG123_OK && *rate > 0 &&
        (*channels == 1 || *channels == 2))
      return mh;
    mpg123_close(mh);
  }
  mpg123_delete(mh);
  return nullptr;
}

void closeHandle(mpg123_handle* mh) {
  if (!mh) return;
  mpg123_close(mh);
  mpg123_delete(mh);
}
}  // namespace

double Mp3Stream::lengthMs(const uint8_t* data, size_t size) {
  Memory memory{data, size, 0};
  long rate = 0;
  int channels = 0;
  mpg123_handle* mh = openHandle(&memory, &rate, &channels);
  if (!mh) return 0;
  double ms = 0;
  if (mpg123_scan(mh) == MPG123_OK) {
    off_t samples = mpg123_length(mh);
    if (samples > 0) ms = static_cast<double>(samples) * 1000.0 / static_cast<double>(rate);
  }
  closeHandle(mh);
  return ms;
}

Mp3Stream::Mp3Stream(Bytes mp3, size_t startFrame)
    : mp3_(std::move(mp3)),
      memory_{mp3_ ? mp3_->data() : nullptr, mp3_ ? mp3_->size() : 0, 0},
      start_(startFrame) {
  handle_ = openHandle(&memory_, &rate_, &channels_);
  if (!handle_) {
    channels_ = 1;
    ended_ = true;
    return;
  }
  // Every frame comes out in the first frame's rate and channel count, as
  // signed 16-bit samples.
  mpg123_format_none(handle_);
  if (mpg123_format(handle_, rate_, channels_, MPG123_ENC_SIGNED_16) != MPG123_OK) {
    closeHandle(handle_);
    handle_ = nullptr;
    ended_ = true;
    return;
  }
  window_.resize(kWindowFrames * static_cast<size_t>(channels_));
  seek(start_);
}

Mp3Stream::~Mp3Stream() { closeHandle(handle_); }

void Mp3Stream::rewind() {
  if (handle_) seek(start_);
}

void Mp3Stream::seek(uint64_t frame) {
  const uint64_t rate = static_cast<uint64_t>(rate_);
  next_ = frame;
  sourceFrame_ = frame * rate / kRate;
  phase_ = frame * rate % kRate;
  windowFrames_ = 0;
  ended_ = false;
  off_t at = mpg123_seek(handle_, static_cast<off_t>(sourceFrame_), SEEK_SET);
  if (at < 0 || static_cast<uint64_t>(at) > sourceFrame_) {
    ended_ = true;  // past the end, or a stream that cannot seek
    windowBase_ = sourceFrame_;
    return;
  }
  windowBase_ = static_cast<uint64_t>(at);  // frames before sourceFrame_ are skipped as they come
}

// Drops the frames before the current source frame and decodes more after
// what the window holds; sets ended_ when the decoder has no more.
void Mp3Stream::fill() {
  const size_t ch = static_cast<size_t>(channels_);
  if (sourceFrame_ > windowBase_) {
    uint64_t drop = std::min<uint64_t>(sourceFrame_ - windowBase_, windowFrames_);
    if (drop > 0 && drop < windowFrames_)
      std::memmove(window_.data(), window_.data() + drop * ch, (windowFrames_ - drop) * ch * sizeof(int16_t));
    windowFrames_ -= static_cast<size_t>(drop);
    windowBase_ += drop;
  }
  for (int attempt = 0; attempt < 16 && windowFrames_ < kWindowFrames; ++attempt) {
    size_t done = 0;
    int r = mpg123_read(handle_, reinterpret_cast<unsigned char*>(window_.data() + windowFrames_ * ch),
                        (kWindowFrames - windowFrames_) * ch * sizeof(int16_t), &done);
    size_t frames = done / (ch * sizeof(int16_t));
    windowFrames_ += frames;
    if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {  // MPG123_DONE, or an error: keep what decoded
      ended_ = true;
      return;
    }
    if (frames > 0) return;
  }
  if (windowFrames_ < kWindowFrames) ended_ = true;  // a decoder that gives nothing
}

size_t Mp3Stream::read(int16_t* out, size_t frames) {
  if (!handle_) return 0;
  const size_t ch = static_cast<size_t>(channels_);
  const uint64_t rate = static_cast<uint64_t>(rate_);
  size_t n = 0;
  while (n < frames) {
    // The frames this output frame needs: the source frame, and the next one
    // when it lies between them.
    uint64_t need = sourceFrame_ + (phase_ != 0 ? 1 : 0);
    while (need >= windowBase_ + windowFrames_ && !ended_) fill();
    const uint64_t available = windowBase_ + windowFrames_;
    if (sourceFrame_ >= available) break;  // the end
    // At the end the output stops at the source's length, rounded.
    if (ended_ && next_ >= (available * kRate + rate / 2) / rate) break;
    const int16_t* s0 = window_.data() + (sourceFrame_ - windowBase_) * ch;
    if (phase_ == 0) {
      for (size_t c = 0; c < ch; ++c) out[n * ch + c] = s0[c];
    } else {
      const int16_t* s1 = need < available ? s0 + ch : s0;
      for (size_t c = 0; c < ch; ++c) {
        int64_t a = s0[c], b = s1[c];
        out[n * ch + c] = static_cast<int16_t>(a + (b - a) * static_cast<int64_t>(phase_) / static_cast<int64_t>(kRate));
      }
    }
    ++n;
    ++next_;
    phase_ += rate;
    while (phase_ >= kRate) {
      phase_ -= kRate;
      ++sourceFrame_;
    }
  }
  return n;
}

}  // namespace platform
