#include "app/shell/VideoJoin.h"

#include <cstdio>
#include <limits>

extern "C" {
#include <libavformat/avformat.h>
}

namespace kestrova::app {

namespace {

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

struct Input {
  AVFormatContext* context = nullptr;
  int streams[2] = {-1, -1};  // video, sound
  ~Input() { avformat_close_input(&context); }

  bool open(const std::string& path, std::string& why) {
    int r = avformat_open_input(&context, path.c_str(), nullptr, nullptr);
    if (r >= 0) r = avformat_find_stream_info(context, nullptr);
    if (r < 0) {
      why = path + ": " + avError(r);
      return false;
    }
    streams[0] = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    streams[1] = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (streams[0] < 0 || streams[1] < 0) {
      why = path + ": no video and sound";
      return false;
    }
    return true;
  }

  // Reads the next packet of the video or the sound: 0 video, 1 sound, -1
  // at the end, -2 on a failure (why says so). Its time is moved to
  // microseconds and its duration, when missing, is one frame's.
  int next(AVPacket* packet, std::string& why) {
    for (;;) {
      const int r = av_read_frame(context, packet);
      if (r == AVERROR_EOF) return -1;
      if (r < 0) {
        why = avError(r);
        return -2;
      }
      const int index = packet->stream_index == streams[0] ? 0 : packet->stream_index == streams[1] ? 1 : -1;
      if (index >= 0 && packet->dts != AV_NOPTS_VALUE) {
        const AVStream* st = context->streams[packet->stream_index];
        if (packet->duration <= 0) {
          const AVCodecParameters* c = st->codecpar;
          const AVRational frame = index == 0 ? av_inv_q(st->avg_frame_rate.num ? st->avg_frame_rate : st->r_frame_rate)
                                              : AVRational{c->frame_size > 0 ? c->frame_size : 1024, c->sample_rate};
          packet->duration = frame.num > 0 && frame.den > 0 ? av_rescale_q(1, frame, st->time_base) : 1;
        }
        av_packet_rescale_ts(packet, st->time_base, AV_TIME_BASE_Q);
        return index;
      }
      av_packet_unref(packet);
    }
  }
};

struct Output {
  AVFormatContext* context = nullptr;
  bool opened = false;
  ~Output() {
    if (context && opened) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};

}  // namespace

bool VideoJoin::join(const std::vector<std::string>& parts, const std::string& output, std::string& why) {
  Output out;
  AVPacket* packet = av_packet_alloc();
  bool ok = packet && avformat_alloc_output_context2(&out.context, nullptr, "mp4", output.c_str()) >= 0;
  if (!ok) why = "cannot make " + output;
  // Where the next part's video and sound start, in microseconds.
  int64_t videoAt = 0, soundAt = 0;
  for (size_t p = 0; ok && p < parts.size(); ++p) {
    // Each stream's span in the part: its first presentation time to the
    // end of its last one (the streams of a transport stream start apart).
    // Display times, not decoding times: in a stream whose pictures are
    // stored out of order the two differ, and the pictures must follow
    // each other on the screen.
    int64_t first[2], end[2];
    {
      Input scan;
      if (!(ok = scan.open(parts[p], why))) break;
      bool seen[2] = {false, false};
      for (int index; (index = scan.next(packet, why)) >= 0; av_packet_unref(packet)) {
        const int64_t shown = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (!seen[index]) first[index] = end[index] = shown;
        seen[index] = true;
        first[index] = std::min(first[index], shown);
        end[index] = std::max(end[index], shown + packet->duration);
      }
      if (!why.empty() || !seen[0] || !seen[1]) {
        why = parts[p] + ": " + (why.empty() ? "no video and sound" : why);
        ok = false;
        break;
      }
    }
    // The video follows the previous part's without a gap; the sound moves
    // with it (in step with its pictures) unless that would reach back into
    // the previous part's sound.
    const int64_t shift[2] = {videoAt - first[0],
                              p == 0 ? videoAt - first[0] : std::max(videoAt - first[0], soundAt - first[1])};
    videoAt = end[0] + shift[0];
    soundAt = end[1] + shift[1];
    Input in;
    if (!(ok = in.open(parts[p], why))) break;
    if (p == 0) {
      for (int s : in.streams) {
        AVStream* made = avformat_new_stream(out.context, nullptr);
        if (!made || avcodec_parameters_copy(made->codecpar, in.context->streams[s]->codecpar) < 0) {
          why = "out of memory";
          ok = false;
          break;
        }
        made->codecpar->codec_tag = 0;
        made->time_base = in.context->streams[s]->time_base;
      }
      int r = ok ? avio_open(&out.context->pb, output.c_str(), AVIO_FLAG_WRITE) : 0;
      out.opened = ok && r >= 0;
      if (ok && r >= 0) r = avformat_write_header(out.context, nullptr);
      if (ok && r < 0) {
        why = output + ": " + avError(r);
        ok = false;
      }
      if (!ok) break;
    }
    for (int index; ok && (index = in.next(packet, why)) != -1;) {
      if (index < 0) {
        why.insert(0, parts[p] + ": ");
        ok = false;
        break;
      }
      if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift[index];
      packet->dts += shift[index];
      AVStream* to = out.context->streams[index];
      av_packet_rescale_ts(packet, AV_TIME_BASE_Q, to->time_base);
      packet->stream_index = index;
      packet->pos = -1;
      const int w = av_interleaved_write_frame(out.context, packet);
      if (w < 0) {
        why = output + ": " + avError(w);
        ok = false;
      }
    }
  }
  if (ok) {
    const int r = av_write_trailer(out.context);
    if (r < 0) {
      why = output + ": " + avError(r);
      ok = false;
    }
  }
  av_packet_free(&packet);
  if (out.context && out.opened) avio_closep(&out.context->pb);
  out.opened = false;
  if (!ok) std::remove(output.c_str());
  return ok;
}

}  // namespace kestrova::app
