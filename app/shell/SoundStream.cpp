#include "app/shell/SoundStream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/shell/NamedPipe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace kestrova::app {

SoundStream::SoundStream() = default;

SoundStream::~SoundStream() {
  stop();
  avcodec_free_context(&codec_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool SoundStream::start(const std::string& pcmPipe, std::string& why) {
  const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!aac || !(codec_ = avcodec_alloc_context3(aac))) {
    why = "no AAC encoder";
    return false;
  }
  codec_->sample_rate = kSampleRate;
  av_channel_layout_default(&codec_->ch_layout, kChannels);
  codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  codec_->bit_rate = 128000;
  codec_->time_base = {1, kSampleRate};
  codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;  // the stream carries its header once
  if (avcodec_open2(codec_, aac, nullptr) < 0) {
    why = "cannot open the AAC encoder";
    avcodec_free_context(&codec_);
    return false;
  }
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  pipe_ = pcmPipe;
  // Opened for reading before the run starts: its open does not wait, and
  // a poll tells its data and its end apart from its not having come yet.
  if (wakeFd_ < 0 || (!pipe_.empty() && (!NamedPipe::make(pipe_) ||
                                          (fd_ = ::open(pipe_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) < 0))) {
    why = pipe_ + ": cannot make the sound's pipe: " + std::strerror(errno);
    return false;
  }
  thread_ = std::thread([this] { run(); });
  return true;
}

bool SoundStream::parameters(AVCodecParameters* out) const {
  return codec_ && avcodec_parameters_from_context(out, codec_) >= 0;
}

void SoundStream::ended(bool made) {
  {
    std::lock_guard lock(mutex_);
    sound_ = made ? Sound::Made : Sound::Failed;
    changed_.notify_all();
  }
  wake();
}

void SoundStream::wake() {
  const uint64_t one = 1;
  if (wakeFd_ >= 0) (void)!::write(wakeFd_, &one, sizeof one);
}

ssize_t SoundStream::readFrame(uint8_t* into, size_t size) {
  size_t got = 0;
  while (got < size && !pipeEnded_) {
    const ssize_t n = ::read(fd_, into + got, size - got);
    if (n > 0) {
      got += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    bool runEnded;
    {
      std::lock_guard lock(mutex_);
      if (stopping_ || sound_ == Sound::Failed) return -1;
      runEnded = sound_ != Sound::Pending;
    }
    // Nothing to read: the writer left, never came and never will (the run
    // has ended), or has not written yet.
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (n == 0 && runEnded) {
      pipeEnded_ = true;
      break;
    }
    if (::poll(fds, 2, runEnded ? 0 : -1) < 0 && errno != EINTR) return -1;
    if (fds[1].revents) {
      uint64_t count;
      (void)!::read(wakeFd_, &count, sizeof count);
    }
    if ((fds[0].revents & POLLHUP) && !(fds[0].revents & POLLIN)) pipeEnded_ = true;
    if (runEnded && !(fds[0].revents & POLLIN)) pipeEnded_ = true;
  }
  return static_cast<ssize_t>(got);
}

void SoundStream::run() {
  const int frame = codec_->frame_size > 0 ? codec_->frame_size : 1024;
  std::vector<int16_t> samples(static_cast<size_t>(frame) * kChannels);
  const size_t frameBytes = samples.size() * sizeof(int16_t);
  pipeEnded_ = fd_ < 0;
  for (;;) {
    size_t got = 0;
    if (!pipeEnded_) {
      const ssize_t n = readFrame(reinterpret_cast<uint8_t*>(samples.data()), frameBytes);
      if (n < 0) break;
      got = static_cast<size_t>(n) / (sizeof(int16_t) * kChannels);
    }
    if (got == 0) {  // past the sound: silence, as far as asked, once the run has made the sound
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || sound_ != Sound::Pending; });
      if (sound_ == Sound::Failed) error_ = "the film's sound could not be made";
      if (stopping_ || sound_ == Sound::Failed) break;
      changed_.wait(lock, [this] { return stopping_ || made_ < wanted_; });
      if (stopping_) break;
    }
    std::fill(samples.begin() + static_cast<ptrdiff_t>(got) * kChannels, samples.end(), 0);
    if (!encode(samples.data(), frame)) {
      std::lock_guard lock(mutex_);
      error_ = "cannot encode the sound";
      break;
    }
  }
  std::lock_guard lock(mutex_);
  if (sound_ == Sound::Failed && error_.empty()) error_ = "the film's sound could not be made";
  changed_.notify_all();
}

bool SoundStream::encode(const int16_t* samples, int count) {
  AVFrame* frame = av_frame_alloc();
  if (!frame) return false;
  frame->nb_samples = count;
  frame->format = codec_->sample_fmt;
  frame->sample_rate = kSampleRate;
  av_channel_layout_copy(&frame->ch_layout, &codec_->ch_layout);
  bool ok = av_frame_get_buffer(frame, 0) >= 0;
  if (ok) {
    auto* left = reinterpret_cast<float*>(frame->data[0]);
    auto* right = reinterpret_cast<float*>(frame->data[1]);
    for (int i = 0; i < count; ++i) {
      left[i] = samples[2 * i] / 32768.0f;
      right[i] = samples[2 * i + 1] / 32768.0f;
    }
    frame->pts = sent_;
    sent_ += count;
    ok = avcodec_send_frame(codec_, frame) >= 0;
  }
  av_frame_free(&frame);
  AVPacket* packet = av_packet_alloc();
  while (ok && packet && avcodec_receive_packet(codec_, packet) >= 0) {
    // Timestamps from 0: the priming frame the encoder starts with moves the sound.
    packet->pts += codec_->initial_padding;
    packet->dts += codec_->initial_padding;
    std::lock_guard lock(mutex_);
    made_ = packet->pts + packet->duration;
    packets_.push_back(packet);
    changed_.notify_all();
    packet = av_packet_alloc();
  }
  av_packet_free(&packet);
  return ok;
}

void SoundStream::takeLocked(std::vector<AVPacket*>& out, int64_t sample) {
  while (!packets_.empty() && packets_.front()->pts < sample) {
    out.push_back(packets_.front());
    packets_.pop_front();
  }
}

void SoundStream::take(std::vector<AVPacket*>& out, int64_t sample) {
  std::lock_guard lock(mutex_);
  takeLocked(out, sample);
}

bool SoundStream::takeUntil(std::vector<AVPacket*>& out, int64_t sample, std::string& why) {
  std::unique_lock lock(mutex_);
  wanted_ = std::max(wanted_, sample);
  changed_.notify_all();
  changed_.wait(lock, [&] { return stopping_ || !error_.empty() || made_ >= sample; });
  if (!error_.empty() || stopping_) {
    why = error_.empty() ? "stopped" : error_;
    return false;
  }
  takeLocked(out, sample);
  return true;
}

bool SoundStream::abandoned() {
  std::lock_guard lock(mutex_);
  return abandoned_;
}

void SoundStream::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  wake();
  if (thread_.joinable()) thread_.join();
  std::unique_lock lock(mutex_);
  for (AVPacket* p : packets_) av_packet_free(&p);
  packets_.clear();
  if (fd_ < 0) return;
  if (sound_ == Sound::Pending) abandoned_ = true;
  ::close(fd_);  // a run still writing now fails
  fd_ = -1;
  NamedPipe::release(pipe_, false, lock, changed_, [this] { return sound_ != Sound::Pending; });
  ::unlink(pipe_.c_str());
}

}  // namespace kestrova::app
