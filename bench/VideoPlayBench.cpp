// Cost of playing a video: a 640 x 360, 25 fps MP4 (made with the ffmpeg
// command into the build folder) played to its end through the SDK's player
// view on the run loop's manual clock, its picture drawn into a 375 x 211
// point view at 2 pixels per point whenever it changed (as the window
// draws); against a bare libavcodec decode of every picture of the same
// file in the same process. Prints the time per second of film, its share
// of real time (at most 0.25 is the budget) and the ratio to the bare decode.
//
//   video_play_bench [seconds]   (default 10)

#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/core/RunLoop.h"
#include "platform/native/View.h"
#include "platform/native/ViewPainter.h"
#include "platform/sdk/VideoPlayerView.h"

namespace {

double msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Every picture of the file decoded, nothing converted or drawn.
double bareDecode(const std::string& path, int& pictures) {
  auto start = std::chrono::steady_clock::now();
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return -1;
  avformat_find_stream_info(format, nullptr);
  int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(ctx, format->streams[index]->codecpar);
  avcodec_open2(ctx, codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  pictures = 0;
  auto drain = [&] {
    while (avcodec_receive_frame(ctx, frame) == 0) {
      ++pictures;
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(ctx, packet) >= 0) drain();
    av_packet_unref(packet);
  }
  avcodec_send_packet(ctx, nullptr);
  drain();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  avformat_close_input(&format);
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
  std::printf("bare libavcodec decode: %8.1f ms (%.3f of real time)\n", bare, bare / film);
  std::printf("player decode + draw:   %8.1f ms (%.3f of real time, budget 0.25)\n", played, played / film);
  std::printf("ratio player / bare decode: %.2f\n", played / bare);
  return played / film <= 0.25 ? 0 : 2;
}
