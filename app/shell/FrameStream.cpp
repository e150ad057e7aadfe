/*
 * Carries pictures from the caller's thread to a named pipe. add() packs a picture and queues it;
 * the worker in run() takes it, write() scales it into a NUT packet, writeSound() adds the audio
 * due by then, and the muxer's bytes leave through writeAll(). changed_ signals queue room, new
 * work and failures, while wakeFd_ reaches a worker blocked in poll(), which a condition variable
 * cannot. Call open() first, then add(), and finish() or cancel() last.
 */
#include "app/shell/FrameStream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace kestrova::app {

namespace {

constexpr int kIoBuffer = 1 << 16;

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

// The NUT muxer writing into the pipe.
struct FrameStream::Muxer {
  AVFormatContext* context = nullptr;
  AVIOContext* io = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;
  // Sound samples that go with one picture: 44100 Hz at 12 frames a second gives 3675.
  int samplesPerFrame = 0;
  int64_t frame = 0;
  bool headerWritten = false;
  // Packets taken from the sound encoder and not yet written. They live here so that the
  // destructor frees them when an exception cuts writeSound() short.
  std::vector<AVPacket*> sound;

  ~Muxer() {
    for (AVPacket* p : sound) av_packet_free(&p);
    av_packet_free(&packet);
    sws_freeContext(scaler);
    if (context) avformat_free_context(context);
    // avformat_free_context() does not free a custom AVIOContext, so it is released here. The
    // buffer is taken from io->buffer because the library may have replaced the one it was given.
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }
};

FrameStream::FrameStream() = default;

FrameStream::~FrameStream() {
  // After finish() or cancel() neither condition holds and nothing is repeated. wakeFd_ is closed
  // only here, after the worker that polls it has been joined.
  if (worker_.joinable() || fd_ >= 0) cancel();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool FrameStream::open(const std::string& pipe, int fps, int width, int height,
                       std::unique_ptr<platform::AudioSource> sound) {
  pipe_ = pipe;
  fps_ = fps;
  videoWidth_ = width;
  videoHeight_ = height;
  if (!sound_.start(std::move(sound), error_)) return false;
  ::unlink(pipe.c_str());
  if (::mkfifo(pipe.c_str(), 0600) != 0) {
    error_ = pipe + ": cannot make the pipe: " + std::strerror(errno);
    return false;
  }
  // O_RDWR lets the open succeed before the encoder has come. It also makes this process a reader
  // of its own pipe, so a write does not fail with EPIPE when the encoder ends; readerGone() has
  // to tell the worker instead.
  fd_ = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd_ < 0 || wakeFd_ < 0) {
    error_ = pipe + ": cannot open the pipe: " + std::strerror(errno);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
  }
  (void)::fcntl(fd_, F_SETPIPE_SZ, 1 << 20);  // fewer, larger writes; the default size serves too
  worker_ = std::thread([this] { run(); });
  return true;
}

void FrameStream::readerGone() {
  // The flag is set before the wake-up, so a worker that leaves poll() finds it on its next turn
  // in writeAll().
  readerGone_ = true;
  wake();
  std::lock_guard lock(mutex_);
  changed_.notify_all();
}

void FrameStream::wake() {
  const uint64_t one = 1;
  // The eventfd is not read back, so after one write each later poll() returns at once. That suits
  // both callers, which first set a flag that makes writeAll() give up.
  if (wakeFd_ >= 0) (void)!::write(wakeFd_, &one, sizeof one);
}

void FrameStream::add(const platform::BitmapData& picture) {
  ++added_;
  if (width_ == 0) {
    width_ = picture.width();
    height_ = picture.height();
  } else if (picture.width() != width_ || picture.height() != height_) {
    fail("the film's picture changed size");
    return;
  }
  // Premultiplied native-endian ARGB32 is B, G, R, A in memory; the film root is opaque.
  std::vector<uint8_t> pixels;
  {
    // A buffer of a written picture, when there is one: no new pages for every frame.
    std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      pixels = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  pixels.resize(static_cast<size_t>(width_) * height_ * 4);
  const size_t row = static_cast<size_t>(width_) * 4;
  // Source rows may be padded to stride(). Copying row by row packs them to width * 4 bytes, the
  // stride write() gives the scaler: 2560 for a picture 640 wide.
  for (int y = 0; y < height_; ++y)
    std::memcpy(pixels.data() + y * row, picture.data() + static_cast<size_t>(y) * picture.stride(), row);
  std::unique_lock lock(mutex_);
  // A failure must end this wait too, or a caller blocked on a full queue would not learn that its
  // picture is to be dropped.
  changed_.wait(lock, [this] { return queue_.size() < kQueued || !failure_.empty(); });
  if (!failure_.empty()) return;
  queue_.push_back(std::move(pixels));
  changed_.notify_all();
}

void FrameStream::fail(const std::string& why) {
  std::lock_guard lock(mutex_);
  if (failure_.empty()) failure_ = why;
  queue_.clear();
  changed_.notify_all();
}

void FrameStream::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || ending_ || !queue_.empty(); });
    // Checked before the queue, so cancel() wins over waiting pictures. Past this point an empty
    // queue can only mean ending_, so finish() ends the stream after the last queued picture.
    if (stopping_) break;
    if (queue_.empty()) {  // ending: the stream is whole
      if (failure_.empty() && muxer_ && muxer_->headerWritten) {
        lock.unlock();
        std::string why;
        try {
          // The sound must reach the pictures' full length before the trailer: 24 frames at 12 a
          // second wait for the packets that start before sample 88200.
          writeSound(muxer_->frame * muxer_->samplesPerFrame, true);
          const int r = av_write_trailer(muxer_->context);
          if (r >= 0) avio_flush(muxer_->io);
          // A failed write to the pipe may show only in io->error, so it is checked beside the
          // return code.
          if (r < 0 || muxer_->io->error < 0)
            why = readerGone_ ? "the encoder stopped reading" : "cannot end the stream";
        } catch (const std::exception& e) {
          why = e.what();
        }
        lock.lock();
        if (!why.empty() && failure_.empty()) failure_ = why;
      }
      break;
    }
    std::vector<uint8_t> pixels = std::move(queue_.front());
    queue_.pop_front();
    changed_.notify_all();
    std::string why;
    if (failure_.empty()) {
      // Writing can block for as long as the pipe is full. Holding the mutex meanwhile would also
      // block add(), fail() and stop().
      lock.unlock();
      try {
        write(pixels);
      } catch (const std::exception& e) {
        why = e.what();
      }
      lock.lock();
    }
    if (!why.empty() && failure_.empty()) {
      failure_ = why;
      queue_.clear();
    }
    if (spare_.size() < kQueued) spare_.push_back(std::move(pixels));
    changed_.notify_all();
  }
  muxer_.reset();
}

void FrameStream::write(std::vector<uint8_t>& pixels) {
  // The muxer is built with the first picture because the scaler needs its size. It becomes muxer_
  // only after the header is written; a throw before that frees the half-built one through its
  // destructor.
  if (!muxer_) {
    auto m = std::make_unique<Muxer>();
    m->samplesPerFrame = SoundStream::kSampleRate / fps_;
    if (avformat_alloc_output_context2(&m->context, nullptr, "nut", nullptr) < 0 || !m->context)
      throw std::runtime_error("no NUT muxer");
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBuffer));
    m->io = avio_alloc_context(
        buffer, kIoBuffer, 1, this, nullptr,
        [](void* opaque, uint8_t* data, int size) -> int {
          return static_cast<FrameStream*>(opaque)->writeAll(data, static_cast<size_t>(size)) ? size
                                                                                               : AVERROR(EPIPE);
        },
        nullptr);
    if (!m->io) {
      // The buffer belongs to the AVIOContext only once that exists, so it is freed by hand here.
      av_free(buffer);
      throw std::runtime_error("out of memory");
    }
    m->io->seekable = 0;
    m->context->pb = m->io;
    m->context->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVStream* video = avformat_new_stream(m->context, nullptr);
    AVStream* audio = avformat_new_stream(m->context, nullptr);
    m->packet = av_packet_alloc();
    if (!video || !audio || !m->packet) throw std::runtime_error("out of memory");
    video->time_base = {1, fps_};
    video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    video->codecpar->codec_id = AV_CODEC_ID_RAWVIDEO;
    video->codecpar->format = AV_PIX_FMT_YUV420P;
    video->codecpar->codec_tag = avcodec_pix_fmt_to_codec_tag(AV_PIX_FMT_YUV420P);  // how a reader knows the layout
    video->codecpar->width = videoWidth_;
    video->codecpar->height = videoHeight_;
    m->scaler = sws_getContext(width_, height_, AV_PIX_FMT_BGRA, videoWidth_, videoHeight_, AV_PIX_FMT_YUV420P,
                               SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m->scaler) throw std::runtime_error("cannot convert the pictures");
    audio->time_base = {1, SoundStream::kSampleRate};
    if (!sound_.parameters(audio->codecpar)) throw std::runtime_error("no sound encoder");
    const int r = avformat_write_header(m->context, nullptr);
    if (r < 0) throw std::runtime_error("cannot start the stream: " + avError(r));
    m->headerWritten = true;
    muxer_ = std::move(m);
  }
  Muxer& m = *muxer_;
  AVStream* video = m.context->streams[0];
  // Alignment 1 leaves no padding between rows, the layout of raw video: 640x360 takes 230400
  // bytes for Y and 57600 each for U and V, 345600 together.
  const int size = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, videoWidth_, videoHeight_, 1);
  if (av_new_packet(m.packet, size) < 0) throw std::runtime_error("out of memory");
  uint8_t* planes[4];
  int strides[4];
  av_image_fill_arrays(planes, strides, m.packet->data, AV_PIX_FMT_YUV420P, videoWidth_, videoHeight_, 1);
  const uint8_t* source[1] = {pixels.data()};
  const int sourceStride[1] = {width_ * 4};
  sws_scale(m.scaler, source, sourceStride, 0, height_, planes, strides);
  m.packet->stream_index = video->index;
  // Writing the header may change the time base asked for, so times are rescaled to the one the
  // stream has now. Frame 24 at 12 a second is second 2 in either.
  m.packet->pts = m.packet->dts = av_rescale_q(m.frame, {1, fps_}, video->time_base);
  m.packet->duration = av_rescale_q(1, {1, fps_}, video->time_base);
  m.packet->flags |= AV_PKT_FLAG_KEY;
  const int r = av_write_frame(m.context, m.packet);
  // av_write_frame() does not take over the packet's data, so it is released here, on failure too,
  // before the packet is used again.
  av_packet_unref(m.packet);
  if (r < 0) throw std::runtime_error(readerGone_ ? "the encoder stopped reading" : "cannot write: " + avError(r));
  ++m.frame;
  // The count has already moved on, so the sound may run to the end of the picture just written:
  // after the first at 12 a second, packets starting before sample 3675.
  writeSound(m.frame * m.samplesPerFrame, false);
}

void FrameStream::writeSound(int64_t sample, bool wait) {
  Muxer& m = *muxer_;
  std::string why;
  if (wait) {
    if (!sound_.takeUntil(m.sound, sample, why)) throw std::runtime_error(why);
  } else {
    sound_.take(m.sound, sample);
  }
  AVStream* audio = m.context->streams[1];
  int r = 0;
  for (AVPacket*& p : m.sound) {
    // After a failed write the remaining packets are skipped but still freed.
    if (r >= 0) {
      p->stream_index = audio->index;
      av_packet_rescale_ts(p, {1, SoundStream::kSampleRate}, audio->time_base);
      r = av_write_frame(m.context, p);
    }
    av_packet_free(&p);
  }
  m.sound.clear();
  if (r < 0) throw std::runtime_error(readerGone_ ? "the encoder stopped reading" : "cannot write: " + avError(r));
}

bool FrameStream::writeAll(const uint8_t* data, size_t size) {
  while (size > 0) {
    if (readerGone_ || stopping_) return false;
    const ssize_t n = ::write(fd_, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    // EAGAIN means the pipe is full, as fd_ does not block, and EINTR that a signal came; both
    // lead to another try.
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd fds[2] = {{fd_, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
    ::poll(fds, 2, -1);
  }
  return true;
}

bool FrameStream::finish() {
  stop(true);
  error_ = failure_;
  return error_.empty();
}

void FrameStream::cancel() {
  stop(false);
  std::lock_guard lock(mutex_);
  failure_.clear();
}

void FrameStream::stop(bool drain) {
  {
    std::lock_guard lock(mutex_);
    if (drain) {
      ending_ = true;
    } else {
      stopping_ = true;
      queue_.clear();
    }
    changed_.notify_all();
  }
  if (!drain) {
    wake();
    sound_.stop();  // wakes a worker that waits for the sound
  }
  // The worker writes to fd_, so it must have ended before the pipe is closed below.
  if (worker_.joinable()) worker_.join();
  sound_.stop();
  if (fd_ < 0) return;
  // What is in the pipe reaches the encoder before the pipe closes: it may
  // not have opened it yet, and a pipe nobody holds loses its contents.
  std::unique_lock lock(mutex_);
  int waiting = 0;
  // Nothing signals that the encoder has read from the pipe, so the count of unread bytes is
  // checked again every 2 ms.
  while (drain && !readerGone_ && ::ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0)
    changed_.wait_for(lock, std::chrono::milliseconds(2));
  ::close(fd_);
  fd_ = -1;
  // An encoder that opens the pipe only now would wait for a writer for
  // ever: one comes and goes until the encoder has ended (its open returns,
  // its reads end).
  while (!readerGone_) {
    // With O_NONBLOCK this open fails at once while no reader has the pipe open. Only readerGone()
    // ends the loop, so it must be called even when the encoder fails.
    const int writer = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
    changed_.wait_for(lock, std::chrono::milliseconds(2));
  }
  ::unlink(pipe_.c_str());
}

}  // namespace kestrova::app
