#include "platform/runtime/Sound.h"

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
  if (target < 0 || target > static_cast<off_t>(m->size)) return -1;
  m->pos = static_cast<size_t>(target);
  return target;
}

void noCleanup(void*) {}
}  // namespace

const ClassInfo& Sound::staticClassInfo() {
  static const ClassInfo info = ClassBuilder<Sound>("Sound", &EventDispatcher::staticClassInfo())
                                    .custom("length", [](const Sound& s) { return Value(s.length()); })
                                    .build();
  return info;
}

double Sound::mp3Length(const uint8_t* data, size_t size) {
  if (!data || size == 0) return 0;
  static const bool initialised = mpg123_init() == MPG123_OK;
  (void)initialised;
  int err = 0;
  mpg123_handle* mh = mpg123_new(nullptr, &err);
  if (!mh) return 0;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  MemoryStream stream{data, size, 0};
  double ms = 0;
  if (mpg123_replace_reader_handle(mh, memRead, memSeek, noCleanup) == MPG123_OK &&
      mpg123_open_handle(mh, &stream) == MPG123_OK) {
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh, &rate, &channels, &encoding) == MPG123_OK && rate > 0 &&
        mpg123_scan(mh) == MPG123_OK) {
      off_t samples = mpg123_length(mh);
      if (samples > 0) ms = static_cast<double>(samples) * 1000.0 / static_cast<double>(rate);
    }
    mpg123_close(mh);
  }
  mpg123_delete(mh);
  return ms;
}

void Sound::loadCompressedDataFromByteArray(ByteArray& bytes, size_t length) {
  size_t n = std::min(length, bytes.bytesAvailable());
  const uint8_t* p = bytes.data() + bytes.position();
  mp3_.assign(p, p + n);
  bytes.setPosition(bytes.position() + n);
  length_ = mp3Length(mp3_.data(), mp3_.size());
}

std::shared_ptr<SoundChannel> Sound::play(double startTime, int loops, const SoundTransform* transform) {
  auto channel =
      std::make_shared<SoundChannel>(length_, startTime, loops, transform ? *transform : SoundTransform{});
  channel->begin();
  return channel;
}

}  // namespace platform
