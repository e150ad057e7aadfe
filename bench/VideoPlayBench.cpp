// Cost of playing a video: a 640 x 360, 25 fps MP4 (made with the ffmpeg
// command into the build folder) played to its end through the SDK's player
// view on the run loop's manual clock, its picture drawn into a 375 x 211
// point view at 2 pixels per point whenever it changed (as the window
// draws); against the same work written bare in the same process: every
// picture decoded with libavcodec, converted with libswscale and painted
// with Cairo at the same size, and the sound decoded and resampled with
// libswresample to the mixer's format. Prints the time per second of film,
// its share of real time (at most 0.25 is the budget) and the ratio to the
// bare work.
//
//   video_play_bench [seconds]   (default 10)

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/core/RunLoop.h"
#include "platform/native/View.h"
#include "platform/native/ViewPainter.h"
#include "platform/runtime/AudioMixer.h"
#include "platform/sdk/VideoPlayerView.h"

namespace {

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Opens a decoder for the file's best stream of a kind (null: none).
AVCodecContext* openDecoder(AVFormatContext* format, AVMediaType kind, int& index) {
  index = av_find_best_stream(format, kind, -1, -1, nullptr, 0);
  if (index < 0) return nullptr;
  const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(ctx, format->streams[index]->codecpar);
  avcodec_open2(ctx, codec, nullptr);
  return ctx;
}

// The same work as the player, written bare: every picture decoded,
// converted to BGRA and painted scaled into the view's 750 x 422 pixels, and
// the sound decoded and resampled to the mixer's 16-bit stereo.
double bareDecode(const std::string& path, int& pictures) {
  auto start = std::chrono::steady_clock::now();
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 750, 422);
  cairo_t* cr = cairo_create(target);
  cairo_scale(cr, 2, 2);
  // The sound, decoded whole as the player does when it opens the file.
  std::vector<int16_t> sound;
  {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return -1;
    avformat_find_stream_info(format, nullptr);
    int index = -1;
    AVCodecContext* ctx = openDecoder(format, AVMEDIA_TYPE_AUDIO, index);
    SwrContext* swr = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (ctx && swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, platform::AudioMixer::kRate, &ctx->ch_layout, ctx->sample_fmt,
                                   ctx->sample_rate, 0, nullptr) == 0 && swr_init(swr) == 0) {
      auto convert = [&](const AVFrame* f) {
        const int in = f ? f->nb_samples : 0;
        const int room = swr_get_out_samples(swr, in);
        if (room <= 0) return;
        const size_t at = sound.size();
        sound.resize(at + static_cast<size_t>(room) * platform::AudioMixer::kChannels);
        uint8_t* dst[1] = {reinterpret_cast<uint8_t*>(sound.data() + at)};
        const int got = swr_convert(swr, dst, room, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr, in);
        sound.resize(at + static_cast<size_t>(std::max(got, 0)) * platform::AudioMixer::kChannels);
      };
      auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
          convert(frame);
          av_frame_unref(frame);
        }
      };
      while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(ctx, packet) >= 0) drain();
        av_packet_unref(packet);
      }
      avcodec_send_packet(ctx, nullptr);
      drain();
      convert(nullptr);
    }
    swr_free(&swr);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    avformat_close_input(&format);
  }
  // The pictures: decoded, converted, painted.
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return -1;
  avformat_find_stream_info(format, nullptr);
  int index = -1;
  AVCodecContext* ctx = openDecoder(format, AVMEDIA_TYPE_VIDEO, index);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* scale = nullptr;
  std::vector<uint8_t> pixels;
  pictures = 0;
  auto drain = [&] {
    while (avcodec_receive_frame(ctx, frame) == 0) {
      ++pictures;
      const int w = frame->width, h = frame->height, stride = w * 4;
      scale = sws_getCachedContext(scale, w, h, static_cast<AVPixelFormat>(frame->format), w, h, AV_PIX_FMT_BGRA,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
      pixels.resize(static_cast<size_t>(stride) * h);
      uint8_t* dst[4] = {pixels.data(), nullptr, nullptr, nullptr};
      int dstStride[4] = {stride, 0, 0, 0};
      sws_scale(scale, frame->data, frame->linesize, 0, h, dst, dstStride);
      cairo_surface_t* picture = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_RGB24, w, h, stride);
      cairo_save(cr);
      cairo_scale(cr, 375.0 / w, 210.9375 / h);
      cairo_set_source_surface(cr, picture, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_surface_destroy(picture);
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(ctx, packet) >= 0) drain();
    av_packet_unref(packet);
  }
  avcodec_send_packet(ctx, nullptr);
  drain();
  sws_freeContext(scale);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  avformat_close_input(&format);
  cairo_destroy(cr);
  cairo_surface_destroy(target);
  return msSince(start);
}

double playThrough(const std::string& path, int& drawn) {
  auto& loop = platform::RunLoop::main();
  loop.reset();
  loop.useManualClock(0);
  auto start = std::chrono::steady_clock::now();
  auto player = std::make_shared<platform::sdk::VideoPlayerView>(platform::native::Rect{0, 0, 375, 210.9375}, true,
                                                                  false, path, 2, "bench");
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 750, 422);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, 2, 2);
  player->prepareToPlay();
  loop.advance(1);
  player->play();
  drawn = 0;
  uint64_t painted = 0;
  while (player->isPlaying()) {
    loop.advance(1000.0 / 60);
    if (platform::native::View::changeCount() != painted) {
      painted = platform::native::View::changeCount();
      platform::native::ViewPainter::paintRoot(cr, *player);
      ++drawn;
    }
  }
  double ms = msSince(start);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  loop.reset();
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  std::string path = std::string(ANIMORA_BINARY_DIR) + "/bench-640x360.mp4";
  std::string make = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=640x360:rate=25:duration=" +
                     std::to_string(seconds) +
                     " -f lavfi -i sine=frequency=440:duration=" + std::to_string(seconds) +
                     " -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest '" + path + "'";
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "video_play_bench: could not make %s\n", path.c_str());
    return 1;
  }
  int pictures = 0, drawn = 0;
  double bare = 1e300, played = 1e300;
  for (int round = 0; round < 3; ++round) {  // the best of three turns counts
    bare = std::min(bare, bareDecode(path, pictures));
    played = std::min(played, playThrough(path, drawn));
  }
  double film = seconds * 1000;
  std::printf("640x360 MP4, %.1f s, %d pictures (%d drawn)\n", seconds, pictures, drawn);
  std::printf("bare decode, convert, paint and sound: %8.1f ms (%.3f of real time)\n", bare, bare / film);
  std::printf("player (the same work):               %8.1f ms (%.3f of real time, budget 0.25)\n", played,
              played / film);
  std::printf("ratio player / bare: %.2f\n", played / bare);
  return played / film <= 0.25 ? 0 : 2;
}
