/*
 * Decodes a video through FFmpeg, with pictures produced on demand and sound decoded completely up
 * front. open() reads the streams, decodes one picture as a probe, rewinds and then decodes the
 * sound through a second, separate input, so that reading audio packets doesn't move the picture
 * position. Afterwards nextPicture() feeds packets to the decoder until a frame comes out, and
 * convert() scales it to the fixed output size. seek() and nextPicture() share the demuxer, the
 * decoder and the drained_ flag.
 */
#include "platform/sdk/VideoFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <mutex>

#include "platform/core/RunLoop.h"
#include "platform/runtime/AudioMixer.h"

namespace platform::sdk {

namespace {

// FFmpeg's own messages go to the trace output (the log file), never to the terminal.
void logLine(void* avcl, int level, const char* format, va_list args) {
  // FFmpeg levels rise as messages matter less, so this keeps warnings and errors and drops info
  // and debug output.
  if (level > AV_LOG_WARNING) return;
  char line[512];
  int prefix = 1;
  av_log_format_line(avcl, level, format, args, line, sizeof line, &prefix);
  platform::trace(std::string("ffmpeg: ") + line);
}

void routeLog() {
  static std::once_flag once;
  // The callback is global to FFmpeg, so it is installed once however many files are opened.
  std::call_once(once, [] { av_log_set_callback(logLine); });
}

// The caller owns the returned context and must free it. Null means there is no decoder for the
// codec or it would not open.
AVCodecContext* openDecoder(AVFormatContext* format, int index) {
  const AVCodecParameters* par = format->streams[index]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  if (codec == nullptr) return nullptr;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  if (ctx == nullptr) return nullptr;
  if (avcodec_parameters_to_context(ctx, par) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return nullptr;
  }
  return ctx;
}

// Appends every sample of the converted frame (or the resampler's tail when frame is null).
void appendConverted(SwrContext* swr, const AVFrame* frame, std::vector<int16_t>& out) {
  int inSamples = frame != nullptr ? frame->nb_samples : 0;
  // An upper bound that includes samples the resampler still holds from earlier calls, so the
  // output can't run out of room.
  int room = swr_get_out_samples(swr, inSamples);
  if (room <= 0) return;
  size_t at = out.size();
  out.resize(at + static_cast<size_t>(room) * AudioMixer::kChannels);
  uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(out.data() + at)};
  int got = swr_convert(swr, dst, room, frame != nullptr ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                        inSamples);
  // Cuts the unused room off again. With two channels, a bound of 1100 and 1024 samples delivered,
  // out grows by 2200 values and ends up 2048 longer; on an error it returns to its old length.
  out.resize(at + static_cast<size_t>(got > 0 ? got : 0) * AudioMixer::kChannels);
}

// Addresses come from pages: only plain files and web transfers are opened,
// never FFmpeg's composing or device protocols (concat:, subfile:, pipe:, ...),
// also not from inside a playlist.
constexpr const char* kAllowedProtocols = "file,http,https,tcp,tls";

int openInput(AVFormatContext** format, const std::string& path) {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", kAllowedProtocols, 0);
  int result = avformat_open_input(format, path.c_str(), nullptr, &options);
  // Opening leaves the options it did not consume in the dictionary, and these are freed here
  // whether or not it succeeded.
  av_dict_free(&options);
  return result;
}

}  // namespace

std::unique_ptr<VideoFile> VideoFile::open(const std::string& path) {
  routeLog();
  std::unique_ptr<VideoFile> file(new VideoFile());
  if (!file->openStreams(path)) return nullptr;
  VideoPicture first;
  if (!file->nextPicture(first)) return nullptr;  // nothing decodes
  // The probe consumed the first picture, so without this rewind playback would start at a later
  // one.
  file->seek(0);
  file->decodeSound(path);
  return file;
}

// These calls accept null, so an object whose openStreams() stopped halfway can be destroyed as
// well.
VideoFile::~VideoFile() {
  sws_freeContext(scale_);
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&video_);
  avformat_close_input(&format_);
}

bool VideoFile::openStreams(const std::string& path) {
  if (openInput(&format_, path) < 0) return false;
  if (avformat_find_stream_info(format_, nullptr) < 0) return false;
  videoIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (videoIndex_ < 0) return false;
  video_ = openDecoder(format_, videoIndex_);
  if (video_ == nullptr || video_->width <= 0 || video_->height <= 0) return false;
  const AVStream* stream = format_->streams[videoIndex_];
  timeBase_ = av_q2d(stream->time_base);
  width_ = video_->width;
  height_ = video_->height;
  AVRational rate = av_guess_frame_rate(format_, format_->streams[videoIndex_], nullptr);
  // When no rate can be guessed, the default of 25 stays in place.
  if (rate.num > 0 && rate.den > 0) frameRate_ = av_q2d(rate);
  // The container counts its duration in AV_TIME_BASE units, the stream in its own time base,
  // hence the two conversions. If neither is known, duration_ stays 0.
  if (format_->duration > 0) {
    duration_ = static_cast<double>(format_->duration) / AV_TIME_BASE;
  } else if (stream->duration > 0) {
    duration_ = static_cast<double>(stream->duration) * timeBase_;
  }
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  return frame_ != nullptr && packet_ != nullptr;
}

void VideoFile::decodeSound(const std::string& path) {
  auto samples = std::make_shared<std::vector<int16_t>>();
  // Set before anything can fail, so after open() the sound is an empty list rather than null when
  // there is none. Both pointers share one vector, which is filled through samples.
  sound_ = samples;
  AVFormatContext* format = nullptr;
  if (openInput(&format, path) < 0) return;
  int index = -1;
  AVCodecContext* ctx = nullptr;
  SwrContext* swr = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  // Each step needs the one before it, and the first failure skips the decoding and falls through
  // to the shared cleanup below, which copes with pointers that are still null.
  if (avformat_find_stream_info(format, nullptr) >= 0 &&
      (index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)) >= 0 &&
      (ctx = openDecoder(format, index)) != nullptr &&
      swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, AudioMixer::kRate, &ctx->ch_layout, ctx->sample_fmt,
                          ctx->sample_rate, 0, nullptr) == 0 &&
      swr_init(swr) == 0) {
    auto drain = [&] {
      // One packet can hold several frames, so the decoder is emptied before the next packet is
      // sent.
      while (avcodec_receive_frame(ctx, frame) == 0) {
        appendConverted(swr, frame, *samples);
        av_frame_unref(frame);
      }
    };
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == index && avcodec_send_packet(ctx, packet) >= 0) drain();
      av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input has ended, which releases the frames it was
    // holding back. The resampler's own remainder follows after them.
    avcodec_send_packet(ctx, nullptr);
    drain();
    appendConverted(swr, nullptr, *samples);
  }
  swr_free(&swr);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  avformat_close_input(&format);
}

bool VideoFile::receive(VideoPicture& out) {
  if (avcodec_receive_frame(video_, frame_) != 0) return false;
  convert(frame_, out);
  av_frame_unref(frame_);
  return true;
}

bool VideoFile::nextPicture(VideoPicture& out) {
  // Frames already waiting in the decoder come out first, which also makes room for the next
  // packet.
  if (receive(out)) return true;
  while (!drained_) {
    int read = av_read_frame(format_, packet_);
    if (read < 0) {
      drained_ = true;
      // Decoders hold frames back to reorder them; this end signal frees them for the last
      // receive() below and for later calls, which skip the loop because drained_ is set.
      avcodec_send_packet(video_, nullptr);
      break;
    }
    // Noted before the packet is released, since unref resets its fields. Packets of other streams
    // are read and dropped.
    bool ours = packet_->stream_index == videoIndex_;
    int sent = ours ? avcodec_send_packet(video_, packet_) : 0;
    av_packet_unref(packet_);
    if (sent < 0 && sent != AVERROR(EAGAIN)) return false;
    if (ours && receive(out)) return true;
  }
  return receive(out);
}

void VideoFile::seek(double seconds) {
  // Converts seconds to the stream's units and adds its start offset. With a time base of 1/1024
  // and a start_time of 512, 2 seconds becomes 2048 + 512 = 2560.
  int64_t target = timeBase_ > 0 ? static_cast<int64_t>(seconds / timeBase_) : 0;
  const AVStream* stream = format_->streams[videoIndex_];
  if (stream->start_time != AV_NOPTS_VALUE) target += stream->start_time;
  av_seek_frame(format_, videoIndex_, target, AVSEEK_FLAG_BACKWARD);
  // Drops frames from the old position and ends the draining state; without it a decoder that had
  // reached the end would refuse new packets.
  avcodec_flush_buffers(video_);
  drained_ = false;
}

void VideoFile::convert(const AVFrame* frame, VideoPicture& out) {
  int64_t pts = frame->best_effort_timestamp;
  const AVStream* stream = format_->streams[videoIndex_];
  if (pts == AV_NOPTS_VALUE) pts = 0;
  // The reverse of the shift in seek(): a timestamp of 2560 with a start_time of 512 and a time
  // base of 1/1024 gives 2 seconds.
  if (stream->start_time != AV_NOPTS_VALUE) pts -= stream->start_time;
  out.time = static_cast<double>(pts) * timeBase_;
  // Reuses the scaler while size and format stay the same and replaces it when a frame differs.
  // The target is width_ by height_, so pictures keep one size even if the stream changes
  // resolution. BGRA byte order reads as ARGB32 on a little-endian machine.
  scale_ = sws_getCachedContext(scale_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                width_, height_, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  out.width = width_;
  out.height = height_;
  // Four bytes a pixel without row padding: a width of 640 gives a stride of 2560.
  out.stride = width_ * 4;
  out.pixels.resize(static_cast<size_t>(out.stride) * height_);
  if (scale_ == nullptr) return;
  uint8_t* dst[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
  int dstStride[4] = {out.stride, 0, 0, 0};
  sws_scale(scale_, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
}

}  // namespace platform::sdk
