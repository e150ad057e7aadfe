/*
 * Demuxes a media file with libavformat to answer two separate questions: what its first video and
 * audio streams are, and when its pictures are shown. Both functions open and close a context of
 * their own, so neither depends on the other having run. A file that can't be read shows in the
 * return value, as an error text or an empty list.
 */
#include "app/shell/VideoProbe.h"

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

namespace kestrova::app {

VideoProbe::Info VideoProbe::probe(const std::string& path) {
  Info info;
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_QUIET);  // failures are reported in Info::error
    return true;
  }();
  (void)quiet;
  AVFormatContext* context = nullptr;
  const AVInputFormat* noFormat = nullptr;
  int r = avformat_open_input(&context, path.c_str(), noFormat, nullptr);
  if (r < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(r, text, sizeof text);
    info.error = text;
    // A failed avformat_open_input frees the context itself, so nothing is left to close here,
    // unlike at the return below.
    return info;
  }
  r = avformat_find_stream_info(context, nullptr);
  if (r < 0) {
    info.error = "no stream information";
    avformat_close_input(&context);
    return info;
  }
  info.readable = true;
  // Counted in AV_TIME_BASE units: 2500000 gives 2.5 seconds. An unknown duration is negative and
  // leaves 0.
  if (context->duration > 0) info.duration = static_cast<double>(context->duration) / AV_TIME_BASE;
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    const AVStream* stream = context->streams[i];
    const AVCodecParameters* p = stream->codecpar;
    // The empty codec name doubles as the mark that no video stream was taken yet, so later ones
    // are passed over.
    if (p->codec_type == AVMEDIA_TYPE_VIDEO && info.videoCodec.empty()) {
      info.videoCodec = avcodec_get_name(p->codec_id);
      if (const char* profile = avcodec_profile_name(p->codec_id, p->profile)) info.videoProfile = profile;
      info.reordered = p->video_delay > 0;
      info.width = p->width;
      info.height = p->height;
      // The average has a zero numerator when it is unknown; 30000/1001 becomes about 29.97.
      const AVRational rate = stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
      info.frameRate = rate.den ? av_q2d(rate) : 0;
    } else if (p->codec_type == AVMEDIA_TYPE_AUDIO && info.audioCodec.empty()) {
      info.audioCodec = avcodec_get_name(p->codec_id);
      info.sampleRate = p->sample_rate;
      info.channels = p->ch_layout.nb_channels;
    }
  }
  avformat_close_input(&context);
  return info;
}

std::vector<double> VideoProbe::pictureTimes(const std::string& path) {
  std::vector<double> times;
  AVFormatContext* context = nullptr;
  const AVInputFormat* noFormat = nullptr;
  if (avformat_open_input(&context, path.c_str(), noFormat, nullptr) < 0) return times;
  const int video = avformat_find_stream_info(context, nullptr) >= 0
                        ? av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                        : -1;
  AVPacket* packet = video >= 0 ? av_packet_alloc() : nullptr;
  while (packet && av_read_frame(context, packet) >= 0) {
    if (packet->stream_index == video && packet->pts != AV_NOPTS_VALUE)
      times.push_back(static_cast<double>(packet->pts) * av_q2d(context->streams[video]->time_base));
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&context);
  // Packets arrive in decoding order, so B-frames can give 0, 0.12, 0.04, 0.08 here.
  std::sort(times.begin(), times.end());
  return times;
}

}  // namespace kestrova::app
