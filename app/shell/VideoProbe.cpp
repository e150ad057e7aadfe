#include "app/shell/VideoProbe.h"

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
    return info;
  }
  r = avformat_find_stream_info(context, nullptr);
  if (r < 0) {
    info.error = "no stream information";
    avformat_close_input(&context);
    return info;
  }
  info.readable = true;
  if (context->duration > 0) info.duration = static_cast<double>(context->duration) / AV_TIME_BASE;
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    const AVStream* stream = context->streams[i];
    const AVCodecParameters* p = stream->codecpar;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO && info.videoCodec.empty()) {
      info.videoCodec = avcodec_get_name(p->codec_id);
      info.width = p->width;
      info.height = p->height;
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

}  // namespace kestrova::app
