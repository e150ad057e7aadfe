#pragma once
// One video file opened for playing: its duration, its picture size, its
// sound decoded whole (interleaved stereo 16-bit at the mixer's rate) and its
// pictures decoded one after another in presentation order, each converted
// to premultiplied native-endian ARGB32 (opaque). seek() moves the picture
// decoder back to the key picture at or before a time; the reader then
// decodes forward to the picture it wants. open() answers null when
// the file cannot be read or has no video stream that decodes. Only files
// and http(s) addresses are opened; FFmpeg's other protocols are refused.
//
// Main thread only; owns every FFmpeg context it made.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace platform::sdk {

struct VideoPicture {
  double time = 0;  // seconds from the start of the file
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<uint8_t> pixels;
};

class VideoFile {
 public:
  [[nodiscard]] static std::unique_ptr<VideoFile> open(const std::string& path);
  ~VideoFile();
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  double duration() const { return duration_; }
  int width() const { return width_; }
  int height() const { return height_; }
  double frameRate() const { return frameRate_; }
  // The whole sound track, stereo at AudioMixer::kRate (empty without sound).
  const std::shared_ptr<const std::vector<int16_t>>& sound() const { return sound_; }

  // The next picture, or false at the end of the stream (or on a decoding error).
  bool nextPicture(VideoPicture& out);
  // Moves the decoder to the key picture at or before `seconds`.
  void seek(double seconds);

 private:
  VideoFile() = default;
  bool openStreams(const std::string& path);
  void decodeSound(const std::string& path);
  bool receive(VideoPicture& out);
  void convert(const AVFrame* frame, VideoPicture& out);

  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scale_ = nullptr;
  int videoIndex_ = -1;
  double timeBase_ = 0;
  double duration_ = 0;
  double frameRate_ = 25;
  int width_ = 0;
  int height_ = 0;
  bool drained_ = false;
  std::shared_ptr<const std::vector<int16_t>> sound_;
};

}  // namespace platform::sdk
