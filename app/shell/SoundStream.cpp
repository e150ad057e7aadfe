/*
 * Turns a pulled sound source into a queue of AAC packets, with one worker thread producing and
 * the callers consuming. The worker reads a block, pads it with zeros if short, encodes it and
 * queues the packets under the mutex. One condition variable serves both directions: made_ and
 * error_ tell a waiting caller how far the sound has come, wanted_ and stopping_ tell the worker
 * whether more silence is needed. start() must succeed before packets are asked for, and stop()
 * ends the worker for good.
 */
#include "app/shell/SoundStream.h"

#include <algorithm>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
}

namespace kestrova::app {

const std::vector<std::pair<std::string, std::string>>& SoundStream::encoderOptions() {
  static const std::vector<std::pair<std::string, std::string>> options{{"b", "128000"}, {"aac_coder", "twoloop"}};
  return options;
}

std::vector<std::string> SoundStream::commandOptions() {
  std::vector<std::string> args{"-c:a", "aac"};
  for (const auto& [name, value] : encoderOptions()) {
    // The suffix limits the option to audio streams: the pair b, 128000 becomes the two arguments
    // -b:a and 128000.
    args.push_back("-" + name + ":a");
    args.push_back(value);
  }
  return args;
}

SoundStream::SoundStream() = default;

SoundStream::~SoundStream() {
  // The worker uses the frame and the codec, so it must have ended before they are freed.
  stop();
  av_frame_free(&frame_);
  avcodec_free_context(&codec_);
}

bool SoundStream::start(std::unique_ptr<platform::AudioSource> sound, std::string& why) {
  const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (!aac || !(codec_ = avcodec_alloc_context3(aac))) {
    why = "no AAC encoder";
    return false;
  }
  codec_->sample_rate = kSampleRate;
  av_channel_layout_default(&codec_->ch_layout, kChannels);
  // Planar float: one array of floats for each channel, which is the layout encode() writes.
  codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
  codec_->time_base = {1, kSampleRate};
  codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;  // the stream carries its header once
  AVDictionary* options = nullptr;
  for (const auto& [name, value] : encoderOptions()) av_dict_set(&options, name.c_str(), value.c_str(), 0);
  const int opened = avcodec_open2(codec_, aac, &options);
  // avcodec_open2 leaves the entries it did not use in the dictionary. One left over means a
  // setting would have no effect, so it counts as a failure to start.
  const bool unknown = av_dict_count(options) > 0;  // an option the encoder does not take
  av_dict_free(&options);
  if (opened < 0 || unknown || !(frame_ = av_frame_alloc())) {
    why = opened < 0 ? "cannot open the AAC encoder" : unknown ? "the AAC encoder lacks an option" : "out of memory";
    avcodec_free_context(&codec_);
    return false;
  }
  sound_ = std::move(sound);
  thread_ = std::thread([this] { run(); });
  return true;
}

bool SoundStream::parameters(AVCodecParameters* out) const {
  return codec_ && avcodec_parameters_from_context(out, codec_) >= 0;
}

void SoundStream::run() {
  const int frame = codec_->frame_size > 0 ? codec_->frame_size : 1024;
  std::vector<int16_t> samples(static_cast<size_t>(frame) * kChannels);
  bool sounding = sound_ != nullptr;
  for (;;) {
    size_t got = 0;
    if (sounding) {
      try {
        // The source gives fewer frames than asked only at its end.
        while (got < static_cast<size_t>(frame)) {
          // read() counts stereo frames while the buffer counts single samples: after 100 frames
          // the next ones go in at sample 200.
          const size_t n = sound_->read(samples.data() + got * kChannels, frame - got);
          if (n == 0) break;
          got += n;
        }
      } catch (const std::exception& e) {
        std::lock_guard lock(mutex_);
        error_ = e.what();
        changed_.notify_all();
        break;
      }
      if (got < static_cast<size_t>(frame)) {
        sounding = false;
        sound_.reset();
      }
    }
    if (got == 0) {  // past the sound: silence, as far as asked
      std::unique_lock lock(mutex_);
      // The worker sleeps here once the sound is used up, until takeUntil raises wanted_ above
      // made_ or stop() is called. Without this wait it would queue silence without end.
      changed_.wait(lock, [this] { return stopping_ || made_ < wanted_; });
      if (stopping_) break;
    }
    // Clears what an earlier block left behind: a last block of 300 frames gets zeros from sample
    // 600 on, and a block with nothing read becomes all silence.
    std::fill(samples.begin() + static_cast<ptrdiff_t>(got) * kChannels, samples.end(), 0);
    if (!encode(samples.data(), frame)) {
      std::lock_guard lock(mutex_);
      error_ = "cannot encode the sound";
      changed_.notify_all();
      break;
    }
    std::lock_guard lock(mutex_);
    if (stopping_) break;
  }
}

bool SoundStream::encode(const int16_t* samples, int count) {
  AVFrame* frame = frame_;
  // The frame and its buffer are kept from one call to the next; a buffer
  // the encoder still holds is replaced, not written over.
  bool ok = true;
  if (!frame->buf[0] || frame->nb_samples != count) {
    av_frame_unref(frame);
    frame->nb_samples = count;
    frame->format = codec_->sample_fmt;
    frame->sample_rate = kSampleRate;
    ok = av_channel_layout_copy(&frame->ch_layout, &codec_->ch_layout) >= 0 && av_frame_get_buffer(frame, 0) >= 0;
  } else {
    ok = av_frame_make_writable(frame) >= 0;
  }
  if (ok) {
    auto* left = reinterpret_cast<float*>(frame->data[0]);
    auto* right = reinterpret_cast<float*>(frame->data[1]);
    for (int i = 0; i < count; ++i) {
      const size_t at = 2 * static_cast<size_t>(i);
      // Dividing by 32768 maps the 16-bit range to -1 up to just under 1: -32768 gives -1 and
      // 16384 gives 0.5.
      left[i] = samples[at] / 32768.0f;
      right[i] = samples[at + 1] / 32768.0f;
    }
    frame->pts = sent_;
    sent_ += count;
    ok = avcodec_send_frame(codec_, frame) >= 0;
  }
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
  // The comparison is with a packet's start, so with packets at 0, 1024 and 2048 a sample of 2048
  // takes the first two and 1500 takes the same two.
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
  // The request only grows, so a later call with a smaller sample cannot take back silence already
  // asked for.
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

std::string SoundStream::error() {
  std::lock_guard lock(mutex_);
  return error_;
}

void SoundStream::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  // Joined without holding the mutex, because the worker needs it to see stopping_ and leave. The
  // queue is emptied afterwards, when no new packet can arrive.
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  for (AVPacket* p : packets_) av_packet_free(&p);
  packets_.clear();
}

}  // namespace kestrova::app
