// Image decoding through the loader, per pixel of the same 512 x 512 picture:
// GIF written straight into the bitmap a row at a time, against the baseline
// that decodes the frame to a pixel array and then writes it pixel by pixel
// through setPixel32 (a flush and a dirty mark per pixel), and against PNG.
// The ratios are printed at the end.

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/runtime/GifDecoder.h"
#include "platform/runtime/Loader.h"
#include "platform/runtime/PNGCodec.h"

using namespace platform;

namespace {

constexpr int kSide = 512;

uint8_t indexAt(int x, int y) { return static_cast<uint8_t>(((x / 7) ^ (y / 5)) & 0x3F); }
GifColorType colourOf(int i) {
  return {static_cast<GifByteType>(i * 4), static_cast<GifByteType>(255 - i * 3), static_cast<GifByteType>(i * 13)};
}

const std::vector<uint8_t>& gifBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> out;
    int err = 0;
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* b, int n) {
          auto* v = static_cast<std::vector<uint8_t>*>(g->UserData);
          v->insert(v->end(), b, b + n);
          return n;
        },
        &err);
    GifColorType colours[64];
    for (int i = 0; i < 64; ++i) colours[i] = colourOf(i);
    ColorMapObject* map = GifMakeMapObject(64, colours);
    EGifPutScreenDesc(gif, kSide, kSide, 6, 0, map);
    EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr);
    std::vector<GifPixelType> row(kSide);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) row[x] = indexAt(x, y);
      EGifPutLine(gif, row.data(), kSide);
    }
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
  }();
  return bytes;
}

const std::vector<uint8_t>& pngBytes() {
  static const std::vector<uint8_t> bytes = [] {
    auto bmp = BitmapData::create(kSide, kSide, true, 0);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        GifColorType c = colourOf(indexAt(x, y));
        bmp->setPixel32(x, y, 0xFF000000u | (uint32_t(c.Red) << 16) | (uint32_t(c.Green) << 8) | c.Blue);
      }
    auto png = PNGCodec::encode(*bmp);
    return std::vector<uint8_t>(png->data(), png->data() + png->length());
  }();
  return bytes;
}

void BM_GifDecode(benchmark::State& state) {
  const auto& gif = gifBytes();
  for (auto _ : state) benchmark::DoNotOptimize(Loader::decode(gif.data(), gif.size()));
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_GifDecode);

// The frame decoded to a pixel array, then every pixel written through setPixel32.
void BM_GifDecodeBaseline(benchmark::State& state) {
  const auto& gif = gifBytes();
  for (auto _ : state) {
    GifDecoder::Image image;
    GifDecoder::decode(gif.data(), gif.size(), image);
    auto bmp = BitmapData::create(image.width, image.height, true, 0);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) bmp->setPixel32(x, y, image.argb[static_cast<size_t>(y) * image.width + x]);
    benchmark::DoNotOptimize(bmp);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_GifDecodeBaseline);

void BM_PngDecode(benchmark::State& state) {
  const auto& png = pngBytes();
  for (auto _ : state) benchmark::DoNotOptimize(Loader::decode(png.data(), png.size()));
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_PngDecode);

// Keeps each run's time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean") continue;
      times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatios() const {
    auto ratio = [this](const char* a, const char* b, const char* what) {
      auto x = times_.find(a), y = times_.find(b);
      if (x == times_.end() || y == times_.end() || y->second <= 0) return;
      std::printf("%s = %.2f\n", what, x->second / y->second);
    };
    ratio("BM_GifDecode", "BM_GifDecodeBaseline", "GIF rows / GIF per-pixel setPixel32");
    ratio("BM_GifDecode", "BM_PngDecode", "GIF / PNG per pixel");
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
